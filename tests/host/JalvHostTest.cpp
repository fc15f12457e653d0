// The LV2 in jalv, Debian's LV2 host for JACK, with its GTK window and the plug-in's own editor on
// the virtual display: it plays what JACK sends it and shows every value the plug-in holds.

#include "support/AudioFixtures.h"
#include "support/BuiltArtefacts.h"
#include "support/JackServer.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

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
