// The standalone app on a machine without a sound card, as CI is: it opens its window with the
// editor, says that there is no audio device, and quits cleanly on SIGTERM; and with a JACK server
// running it plays through JACK.

#include "support/AudioFixtures.h"
#include "support/BuiltFormats.h"
#include "support/JackServer.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"
#include "support/ScreenWindows.h"
#include "support/StartedProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <utility>

namespace
{
using namespace quorl::test;

size_t countColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return colours.size();
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** The red warning sign lies whole inside the box, and no text is drawn over it. */
void expectWholeWarningSignBesideTheText (const juce::Image& box)
{
    juce::Rectangle<int> sign;
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
            if (const auto c = box.getPixelAt (x, y); c.getRed() > 110 && c.getGreen() < c.getRed() / 2 && c.getBlue() < c.getRed() / 2)
                sign = sign.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : sign.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (sign.isEmpty()) << "no warning sign";
    EXPECT_TRUE (box.getBounds().reduced (4).contains (sign)) << "the sign is cut off by the box's edge: " << sign.toString();

    int textPixels = 0;
    for (int y = sign.getY(); y < sign.getBottom(); ++y)
        for (int x = sign.getX(); x < sign.getRight(); ++x)
            textPixels += box.getPixelAt (x, y).getPerceivedBrightness() > 0.8f ? 1 : 0;
    EXPECT_EQ (textPixels, 0) << "text is drawn over the sign at " << sign.toString();
}

TEST (StandaloneApp, OpensItsEditorWithoutAnAudioDeviceAndQuitsOnSigterm)
{
    // A home of its own for the settings file, and an ALSA set-up that offers no device at all.
    const ScratchFolder home;
    const auto alsaConfig = home / "asound.conf";
    alsaConfig.replaceWithText ("");
    StartedProgram app (builtStandalone().getFullPathName(), { "HOME=" + home.get().getFullPathName(),
                                             "ALSA_CONFIG_PATH=" + alsaConfig.getFullPathName() });
    ASSERT_TRUE (app.isRunning());
    const ScreenWindows screen (app.getProcessId());
    ASSERT_TRUE (screen.isOpen()) << "needs an X display";

    // The editor is drawn once the window holds far more colours than an empty frame.
    std::optional<juce::Image> window;
    EXPECT_TRUE (eventually ([&]
    {
        window = screen.grab ("Quorl Ombrel");
        return window.has_value() && countColours (*window) > 200;
    })) << (window.has_value() ? juce::String (countColours (*window)) + " colours" : juce::String ("no window")) << "\n"
        << app.standardError();
    ASSERT_TRUE (window.has_value());
    EXPECT_GE (window->getWidth(), 1080);
    EXPECT_GE (window->getHeight(), 640);

    // The message box, drawn over the editor: its text and icon are more than a blank rectangle.
    // Read once two grabs in a row agree: a grab taken while the box is still being mapped or drawn
    // can hold part of what lies behind it.
    std::optional<juce::Image> box, previous;
    EXPECT_TRUE (eventually ([&]
    {
        previous = std::exchange (box, screen.grab ("No audio device"));
        return box.has_value() && countColours (*box) > 20 && previous.has_value() && samePixels (*box, *previous);
    })) << "no settled message on screen";
    ASSERT_TRUE (box.has_value());
    expectWholeWarningSignBesideTheText (*box);
    window = screen.grab ("Quorl Ombrel");
    ASSERT_TRUE (window.has_value());
    EXPECT_TRUE (app.standardError().contains ("could not open an audio device")) << app.standardError();

    if (const auto* folder = std::getenv ("QUORL_PICTURE_DIR"))
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("standalone-window.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (*window, out);
    }

    app.sendSignal (SIGTERM);
    const auto status = app.waitForExit (10000);
    ASSERT_TRUE (status.has_value()) << "still running, or killed by the signal";
    EXPECT_EQ (*status, 0) << app.standardError();
    EXPECT_TRUE ((home / ".config/Quorl Ombrel.settings").existsAsFile()) << "the settings were saved on the way out";
}

// JACK's dummy back-end needs no sound card. On a first start the app goes to the running server:
// its ports appear beside the server's, and a sine routed into them comes out again.
TEST (StandaloneApp, PlaysThroughARunningJackServer)
{
    ASSERT_TRUE (jackTool ("jackd").existsAsFile()) << "the scripts install jackd2";
    const ScratchFolder home;
    const auto alsaConfig = home / "asound.conf";
    alsaConfig.replaceWithText ("");
    const juce::StringArray environment { "HOME=" + home.get().getFullPathName(),
                                          "ALSA_CONFIG_PATH=" + alsaConfig.getFullPathName() };
    const DummyJackServer jack (environment);
    juce::String why;
    ASSERT_TRUE (jack.answers (home.get(), why)) << why;

    const auto ports = [&home] { return DummyJackServer::ports (home.get()); };
    StartedProgram app (builtStandalone().getFullPathName(), environment);
    EXPECT_TRUE (eventually ([&] { return ports().contains ("Quorl Ombrel:in_1") && ports().contains ("Quorl Ombrel:out_2"); }))
        << ports() << app.standardError();

    StartedProgram sine ("jack_simple_client", environment);
    ASSERT_TRUE (eventually ([&] { return ports().contains ("jack_simple_client:output1"); })) << sine.standardError();
    ASSERT_EQ (runProgram (jackTool ("jack_connect"), { "jack_simple_client:output1", "Quorl Ombrel:in_1" }, home.get()).exitStatus, 0);

    const auto recording = home / "out.wav";
    const auto recorded = runProgram (jackTool ("jack_rec"), { "-f", recording.getFullPathName(), "-d", "1", "Quorl Ombrel:out_1" }, home.get());
    ASSERT_TRUE (recording.existsAsFile()) << recorded.standardError;
    const auto audio = readWav (recording).samples;
    ASSERT_GT (audio.getNumSamples(), 24000);
    EXPECT_GT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 0.05f) << "nothing came through the app";

    app.sendSignal (SIGTERM);
    EXPECT_TRUE (app.waitForExit (10000).has_value()) << app.standardError();
}

// A desktop at 150 %, as a settings daemon announces it: the window and everything in it grow by
// half, where the framework alone would stay at 100 %.
TEST (StandaloneApp, FollowsTheDesktopsFractionalScale)
{
    const ScratchFolder home;
    const auto settings = home / "xsettingsd.conf";
    settings.replaceWithText ("Xft/DPI 147456\n");
    const ScreenWindows screen (0);
    ASSERT_TRUE (screen.isOpen()) << "needs an X display";
    StartedProgram daemon ("xsettingsd", {}, { "-c", settings.getFullPathName() });
    ASSERT_TRUE (eventually ([&] { return screen.hasSettingsManager(); })) << daemon.standardError();

    const auto alsaConfig = home / "asound.conf";
    alsaConfig.replaceWithText ("");
    StartedProgram app (builtStandalone().getFullPathName(), { "HOME=" + home.get().getFullPathName(),
                                                               "ALSA_CONFIG_PATH=" + alsaConfig.getFullPathName() });
    const ScreenWindows appWindows (app.getProcessId());
    // The window may be mapped at its plain size for a moment before the scale reaches it.
    std::optional<juce::Rectangle<int>> window;
    EXPECT_TRUE (eventually ([&] {
        window = appWindows.bounds ("Quorl Ombrel");
        return window.has_value() && window->getWidth() >= 1620 && window->getHeight() >= 960;
    })) << app.standardError();
    ASSERT_TRUE (window.has_value());
    EXPECT_GE (window->getWidth(), 1620);
    EXPECT_GE (window->getHeight(), 960);

    app.sendSignal (SIGTERM);
    EXPECT_TRUE (app.waitForExit (10000).has_value()) << app.standardError();
}
} // namespace
