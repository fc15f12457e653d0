// The LV2 in jalv, Debian's LV2 host for JACK, with its GTK window and the plug-in's own editor on
// the virtual display: it plays what JACK sends it, shows every value the plug-in holds, and draws
// the editor at a HiDPI desktop's scale.

#include "support/AudioFixtures.h"
#include "support/BuiltArtefacts.h"
#include "support/JackServer.h"
#include "support/ScratchFolder.h"
#include "support/ScreenWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>

namespace
{
using namespace quorl::test;

/** The values in the patch:Set messages of jalv's dump of what the plug-in sends its editor. */
std::map<juce::String, float> reportedValues (const juce::String& dump)
{
    std::map<juce::String, float> values;
    for (auto rest = dump.fromFirstOccurrenceOf ("## Plugin => UI", false, false); rest.isNotEmpty();
         rest = rest.fromFirstOccurrenceOf ("## Plugin => UI", false, false))
    {
        const auto message = rest.fromFirstOccurrenceOf ("##", false, false).upToFirstOccurrenceOf ("##", false, false);
        if (! message.contains ("a patch:Set"))
            continue;
        const auto property = message.fromFirstOccurrenceOf ("patch:property <", false, false).upToFirstOccurrenceOf (">", false, false);
        const auto value = message.fromFirstOccurrenceOf ("patch:value \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        values[property.fromLastOccurrenceOf (":", false, false)] = value.getFloatValue();
    }
    return values;
}

/** How far right the editor's orange accents reach in this picture: the line under its header runs
    nearly the editor's width. */
int rightmostOrange (const juce::Image& picture)
{
    int rightmost = -1;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = rightmost + 1; x < picture.getWidth(); ++x)
            if (const auto c = picture.getPixelAt (x, y);
                c.getRed() > 60 && c.getGreen() > c.getRed() * 0.3f && c.getGreen() < c.getRed() * 0.65f
                && c.getBlue() < c.getRed() * 0.45f)
                rightmost = x;
    return rightmost;
}

// Debian's jalv passes the editor no scale: on a HiDPI desktop the editor takes the desktop's, as
// the standalone app does, and fills the window jalv makes for it, also where GTK counts window
// sizes in units of two pixels.
TEST (JackHosts, JalvShowsTheEditorAtTheDesktopsScale)
{
    ASSERT_TRUE (jackTool ("jalv.gtk3").existsAsFile()) << "the scripts install jalv";
    struct Case
    {
        const char* what;
        const char* announced; // by the desktop's settings manager, if any
        const char* gdkScale;
        int width, height;
    };
    const Case cases[] { { "150 % announced by the desktop's settings manager", "Xft/DPI 147456\n", nullptr, 1620, 960 },
                         { "200 % in GDK_SCALE", nullptr, "2", 2160, 1280 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const ScratchFolder home;
        juce::StringArray environment { "HOME=" + home.get().getFullPathName(),
                                        "LV2_PATH=" + juce::File (QUORL_LV2_BUNDLE_PATH).getParentDirectory().getFullPathName() };
        if (c.gdkScale != nullptr)
            environment.add (juce::String ("GDK_SCALE=") + c.gdkScale);
        const DummyJackServer jack (environment);
        juce::String why;
        ASSERT_TRUE (jack.answers (home.get(), why)) << why;

        const ScreenWindows screen (0);
        ASSERT_TRUE (screen.isOpen()) << "needs an X display";
        std::optional<StartedProgram> settingsManager;
        if (c.announced != nullptr)
        {
            const auto settings = home / "xsettingsd.conf";
            settings.replaceWithText (c.announced, false, false, "\n");
            settingsManager.emplace ("xsettingsd", juce::StringArray(), juce::StringArray { "-c", settings.getFullPathName() });
            ASSERT_TRUE (eventually ([&] { return screen.hasSettingsManager(); })) << settingsManager->standardError();
        }

        StartedProgram jalv ("jalv.gtk3", environment, { "-n", "quorl-jalv", "urn:quorl-audio:ombrel" });
        const ScreenWindows jalvWindows (jalv.getProcessId());
        // jalv's embedding sets the editor's window in its own units for a moment after each layout;
        // drawn at the scale, the line under the editor's header reaches past where a 1080-pixel
        // editor ends.
        std::optional<juce::Rectangle<int>> window, editor;
        int reach = -1;
        EXPECT_TRUE (eventually ([&] {
            window = jalvWindows.bounds ("Quorl Ombrel");
            editor = jalvWindows.innermostBounds ("Quorl Ombrel");
            const auto picture = jalvWindows.grab ("Quorl Ombrel");
            reach = picture.has_value() ? rightmostOrange (*picture) : -1;
            return window.has_value() && editor.has_value() && editor->getWidth() == c.width && editor->getHeight() == c.height
                && window->getWidth() == c.width && window->getHeight() == c.height && reach > 1150;
        })) << (window.has_value() ? window->toString() : "no window") << " / "
            << (editor.has_value() ? editor->toString() : "no editor") << " / orange to x " << reach << "\n"
            << jalv.standardError();

        jalv.sendSignal (SIGTERM);
        EXPECT_TRUE (jalv.waitForExit (10000).has_value()) << jalv.standardError();
    }
}

TEST (JackHosts, JalvPlaysTheLv2WithItsEditorAndReadsEveryValueBack)
{
    ASSERT_TRUE (jackTool ("jalv.gtk3").existsAsFile()) << "the scripts install jalv";
    const ScratchFolder home;
    const auto dump = home / "jalv.txt";
    const juce::StringArray environment { "HOME=" + home.get().getFullPathName(),
                                          "LV2_PATH=" + juce::File (QUORL_LV2_BUNDLE_PATH).getParentDirectory().getFullPathName() };
    const DummyJackServer jack (environment);
    juce::String why;
    ASSERT_TRUE (jack.answers (home.get(), why)) << why;

    // -d dumps what passes between the plug-in and its editor, which asks for every value.
    StartedProgram jalv ("sh", environment,
                         { "-c", "exec jalv.gtk3 -d -n quorl-jalv urn:quorl-audio:ombrel > \"$0\"", dump.getFullPathName() });
    const auto ports = [&home] { return DummyJackServer::ports (home.get()); };
    ASSERT_TRUE (eventually ([&] { return ports().contains ("quorl-jalv:audio_out_1"); })) << ports() << jalv.standardError();

    StartedProgram sine ("jack_simple_client", environment);
    ASSERT_TRUE (eventually ([&] { return ports().contains ("jack_simple_client:output1"); })) << sine.standardError();
    ASSERT_EQ (runProgram (jackTool ("jack_connect"), { "jack_simple_client:output1", "quorl-jalv:audio_in_1" }, home.get()).exitStatus, 0);

    const auto recording = home / "out.wav";
    const auto recorded = runProgram (jackTool ("jack_rec"), { "-f", recording.getFullPathName(), "-d", "2", "quorl-jalv:audio_out_1" }, home.get());
    ASSERT_TRUE (recording.existsAsFile()) << recorded.standardError;
    const auto audio = readWav (recording).samples;
    ASSERT_GT (audio.getNumSamples(), 48000);
    EXPECT_GT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 0.05f) << "nothing came through jalv";

    ASSERT_TRUE (jalv.isRunning()) << jalv.standardError();
    jalv.sendSignal (SIGTERM);
    jalv.waitForExit (10000);

    const auto text = dump.loadFileAsString();
    EXPECT_TRUE (text.contains ("a patch:Get")) << "the editor did not ask";
    const auto values = reportedValues (text);
    EXPECT_EQ (values.size(), 40u) << text.getLastCharacters (3000);
    const std::pair<const char*, float> defaults[] { { "intensity", 0.32f }, { "tone", -0.12f },  { "oversamplingMode", 1.0f },
                                                      { "sequencerLength", 16.0f }, { "step31", 0.0f } };
    for (const auto& [id, value] : defaults)
    {
        ASSERT_EQ (values.count (id), 1u) << id;
        EXPECT_NEAR (values.at (id), value, 1.0e-5f) << id;
    }
}
} // namespace
