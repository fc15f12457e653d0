// The plug-in in Debian's Ardour 7, driven headless through ardour7-lua: what Ardour lists, sets,
// loads from its own preset menu and keeps across a session reload. Ardour runs with a home of the
// test's own, so the user's settings and plug-in caches play no part, and under a time limit, so a
// hang fails the test instead of stalling the suite.

#include "support/AudioFixtures.h"
#include "support/BuiltArtefacts.h"
#include "support/HostedParameters.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"
#include "support/Vst3Presets.h"

#include <PluginHost.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace
{
using namespace quorl::test;

constexpr auto ardourSeconds = 60;
const juce::File ardourLibraries { "/usr/lib/ardour7" };

/** What one ardour7-lua run printed: its "value" lines by tag and label, and the other lines. */
struct ArdourReport
{
    ProgramRun run;
    std::map<juce::String, std::map<juce::String, double>> values;
    juce::StringArray lines;

    bool finished() const { return run.exitStatus == 0 && lines.contains ("done"); }

    juce::StringArray labelsOf (const juce::String& kind) const
    {
        juce::StringArray labels;
        for (const auto& line : lines)
            if (line.upToFirstOccurrenceOf ("\t", false, false) == kind)
                labels.add (line.fromFirstOccurrenceOf ("\t", false, false));
        return labels;
    }
};

class ArdourHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto presets = home / ".vst3/presets/Quorl Audio/Quorl Ombrel";
        ASSERT_TRUE (presets.createDirectory());
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File (QUORL_VST3_PRESETS_PATH), false, "*.vstpreset"))
            ASSERT_TRUE (entry.getFile().copyFileTo (presets.getChildFile (entry.getFile().getFileName())));

        for (const auto& [name, value] : { std::pair { "HOME", home.get() },
                                           { "XDG_CONFIG_HOME", home / ".config" },
                                           { "XDG_CACHE_HOME", home / ".cache" },
                                           { "VST3_PATH", builtBundle().getParentDirectory() } })
            setenv (name, value.getFullPathName().toRawUTF8(), 1);
        // The built bundle, and the user's own LV2 presets.
        setenv ("LV2_PATH", (juce::File (QUORL_LV2_BUNDLE_PATH).getParentDirectory().getFullPathName() + ":" + (home / ".lv2").getFullPathName()).toRawUTF8(), 1);

        // Ardour finds Lua processors among the user's scripts.
        const auto scripts = home / ".config/ardour7/scripts";
        ASSERT_TRUE (scripts.createDirectory());
        ASSERT_TRUE (juce::File (QUORL_ARDOUR_TONE).copyFileTo (scripts.getChildFile ("OmbrelTestTone.lua")));

        // Ardour reads VST3 plug-ins from the cache its scanner writes; the GUI runs it on start.
        setenv ("LD_LIBRARY_PATH", ardourLibraries.getFullPathName().toRawUTF8(), 1);
        const auto scan = runProgram (ardourLibraries.getChildFile ("ardour-vst3-scanner"), { "-q", builtBundle().getFullPathName() }, home.get());
        unsetenv ("LD_LIBRARY_PATH");
        ASSERT_EQ (scan.exitStatus, 0) << scan.standardError;
    }

    ArdourReport runArdour (const juce::String& task, const juce::String& format, const juce::File& session, const juce::String& preset = {})
    {
        setenv ("OMBREL_PRESET", preset.toRawUTF8(), 1);
        setenv ("OMBREL_TASK", task.toRawUTF8(), 1);
        setenv ("OMBREL_FORMAT", format.toRawUTF8(), 1);
        setenv ("OMBREL_SESSION", session.getFullPathName().toRawUTF8(), 1);

        ArdourReport report;
        report.run = runProgram (juce::File ("/usr/bin/timeout"),
                                 { "--kill-after=10", juce::String (ardourSeconds), "ardour7-lua", QUORL_ARDOUR_SCRIPT },
                                 home.get());
        for (const auto& line : juce::StringArray::fromLines (report.run.standardOutput))
        {
            const auto fields = juce::StringArray::fromTokens (line, "\t", "");
            if (fields.size() == 4 && fields[0] == "value")
                report.values[fields[1]][fields[2]] = fields[3].getDoubleValue();
            else
                report.lines.add (line);
        }
        return report;
    }

    static juce::String why (const ArdourReport& report)
    {
        return "ardour7-lua " + (report.run.exitStatus == 124 ? juce::String ("hung and was stopped after ") + juce::String (ardourSeconds) + " s"
                                                              : "exited with " + juce::String (report.run.exitStatus))
             + "\n" + report.run.standardOutput.getLastCharacters (2000) + "\n" + report.run.standardError.getLastCharacters (2000);
    }

    /** Exports the session's four seconds through its master bus, in 32-bit float. ardour7-export
        sometimes never starts, or aborts, at the start of an export, with or without the plug-in
        in the session (Ardour's butler waits on itself); such a run is stopped and tried again. */
    juce::AudioBuffer<float> exportOf (const juce::File& session, juce::String& why)
    {
        const auto wav = home / (session.getFileName() + ".wav");
        for (int attempt = 0; attempt < 6; ++attempt)
        {
            const auto run = runProgram (juce::File ("/usr/bin/timeout"),
                                         { "--kill-after=5", "20", "ardour7-export", "-b", "float", "-s", "48000", "-o",
                                           wav.getFullPathName(), session.getFullPathName(), "ombrel" },
                                         home.get());
            why << "ardour7-export exited with " << run.exitStatus << "\n" << run.standardError.getLastCharacters (500) << "\n";
            if (run.exitStatus == 0 && wav.existsAsFile())
                return readWav (wav).samples;
        }
        return {};
    }

    ScratchFolder home;
};

std::unique_ptr<juce::AudioPluginInstance> hostedPlugin()
{
    juce::String error;
    auto plugin = quorl::hosting::loadPlugin (builtBundle(), 48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

TEST_F (ArdourHost, ChoosesEveryFactoryPresetFromItsOwnVst3ListAndShowsItsValues)
{
    const auto report = runArdour ("presets", "VST3", home / "session");
    ASSERT_TRUE (report.finished()) << why (report);

    juce::StringArray factoryFiles;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (QUORL_VST3_PRESETS_PATH), false, "*.vstpreset"))
        factoryFiles.add (entry.getFile().getFileNameWithoutExtension());
    factoryFiles.sort (false);
    ASSERT_EQ (factoryFiles.size(), 8);
    EXPECT_EQ (report.labelsOf ("listed"), factoryFiles);

    for (const auto& name : factoryFiles)
    {
        EXPECT_TRUE (report.lines.contains ("loaded\t" + name + "\ttrue")) << name;

        // What the framework's own host reads from the same file.
        auto plugin = hostedPlugin();
        ASSERT_NE (plugin, nullptr);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (QUORL_VST3_PRESETS_PATH).getChildFile (name + ".vstpreset").loadFileAsData (bytes));
        ASSERT_TRUE (loadVstPreset (*plugin, bytes));

        const auto& shown = report.values.at (name);
        for (auto* parameter : plugin->getParameters())
        {
            const auto label = parameter->getName (64);
            ASSERT_EQ (shown.count (label), 1u) << label << " is not listed by Ardour";
            EXPECT_NEAR (shown.at (label), parameter->getValue(), 1.0e-6) << name << ": " << label;
        }
    }
}

/** Every parameter's value in its own units, as the plug-in shows it, by name (not the bypass the
    VST3 client adds). */
std::map<juce::String, double> plainValues (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, double> values;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            values[parameter->getName (64)] = parameter->getText (parameter->getValue(), 64).getDoubleValue();
    return values;
}

// Ardour's own controls hold the LV2's values: its defaults when it is added, and each factory
// preset's values once Ardour has loaded it from its own list.
TEST_F (ArdourHost, ChoosesEveryFactoryPresetFromItsOwnLv2ListAndShowsItsValues)
{
    const auto report = runArdour ("presets", "LV2", home / "session");
    ASSERT_TRUE (report.finished()) << why (report);

    auto plugin = hostedPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto expectShows = [&report] (const juce::String& when, const std::map<juce::String, double>& values)
    {
        ASSERT_EQ (report.values.count (when), 1u) << when;
        const auto& shown = report.values.at (when);
        for (const auto& [label, value] : values)
        {
            ASSERT_EQ (shown.count (label), 1u) << label << " is not among Ardour's controls";
            EXPECT_NEAR (shown.at (label), value, 1.0e-5) << when << ": " << label;
        }
    };
    expectShows ("added", plainValues (*plugin));
    EXPECT_NEAR (report.values.at ("added").at ("Intensity"), 0.32, 1.0e-6);

    auto listed = report.labelsOf ("listed");
    EXPECT_EQ (listed.size(), 8) << listed.joinIntoString (", ");
    for (const auto& name : listed)
    {
        EXPECT_TRUE (report.lines.contains ("loaded\t" + name + "\ttrue")) << name;
        auto preset = hostedPlugin();
        ASSERT_NE (preset, nullptr);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (QUORL_VST3_PRESETS_PATH).getChildFile (name + ".vstpreset").loadFileAsData (bytes));
        ASSERT_TRUE (loadVstPreset (*preset, bytes));
        expectShows (name, plainValues (*preset));
    }
    EXPECT_NEAR (report.values.at ("Tape Kiss").at ("Intensity"), 0.58, 1.0e-6);
}

/** Every value Ardour showed before the save, shown again after the reload. */
void expectKept (const std::map<juce::String, double>& set, const std::map<juce::String, double>& kept)
{
    for (const auto& [label, value] : set)
    {
        ASSERT_EQ (kept.count (label), 1u) << label;
        EXPECT_NEAR (kept.at (label), value, 1.0e-6) << label;
    }
}

TEST_F (ArdourHost, ListsEveryParameterByNameAndKeepsEveryValueAcrossASessionReload)
{
    const auto session = home / "session";
    const auto saved = runArdour ("set-and-save", "VST3", session);
    ASSERT_TRUE (saved.finished()) << why (saved);

    auto plugin = hostedPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& set = saved.values.at ("set");
    for (const auto& name : parameterNames (*plugin))
    {
        EXPECT_EQ (set.count (name), 1u) << name << " is not listed by Ardour";
    }
    EXPECT_EQ (set.size(), static_cast<size_t> (plugin->getParameters().size()));

    const auto reloaded = runArdour ("reload", "VST3", session);
    ASSERT_TRUE (reloaded.finished()) << why (reloaded);
    expectKept (set, reloaded.values.at ("reloaded"));
}

// The LV2's values in Ardour's own controls, set there, saved and shown again after a reload.
TEST_F (ArdourHost, KeepsEveryLv2ValueInItsOwnControlsAcrossASessionReload)
{
    const auto session = home / "session";
    const auto saved = runArdour ("set-and-save", "LV2", session);
    ASSERT_TRUE (saved.finished()) << why (saved);
    const auto& set = saved.values.at ("set");
    for (const auto* label : { "Intensity", "Tone", "Sequencer Length", "Step 32" })
        EXPECT_EQ (set.count (label), 1u) << label << " is not among Ardour's controls";

    const auto reloaded = runArdour ("reload", "LV2", session);
    ASSERT_TRUE (reloaded.finished()) << why (reloaded);
    expectKept (set, reloaded.values.at ("reloaded"));
}
/** A user preset in both formats' own places, holding the same state: a factory sound with a
    16-step pattern on, without the ghost voice, whose ring modulator runs on from whenever the
    plug-in started (Ardour runs it before an export begins). Returns that state as a host saves
    it, which ombrel-render reads. */
juce::MemoryBlock writePatternPreset (const juce::File& home, const juce::String& label)
{
    auto plugin = hostedPlugin();
    if (plugin == nullptr)
        return {};
    juce::MemoryBlock factory;
    juce::File (QUORL_VST3_PRESETS_PATH).getChildFile ("Spell Fire.vstpreset").loadFileAsData (factory);
    loadVstPreset (*plugin, factory);
    for (const auto& [name, value] : { std::pair { "Sequencer Enable", "On" }, { "Sequencer Length", "16" }, { "Step 1", "On" },
                                       { "Step 4", "On" }, { "Step 6", "On" }, { "Step 7", "On" }, { "Step 13", "On" },
                                       { "Ghost", "0" } })
        setFromText (*findParameter (*plugin, name), value);

    const auto vstPreset = saveVstPreset (*plugin);
    home.getChildFile (".vst3/presets/Quorl Audio/Quorl Ombrel").getChildFile (label + ".vstpreset").replaceWithData (vstPreset.getData(), vstPreset.getSize());

    // The plug-in's own state block ("VC2!", its length, its XML), as the framework's LV2 client
    // stores it; the VST3 component state wraps it in a VST2-style bank chunk.
    const auto component = parseVstPreset (vstPreset).value_or (VstPreset {}).componentState;
    const auto* bytes = static_cast<const char*> (component.getData());
    const auto* magic = std::search (bytes, bytes + component.getSize(), "VC2!", "VC2!" + 4);
    if (magic + 8 > bytes + component.getSize())
        return {};
    const auto length = juce::ByteOrder::littleEndianInt (magic + 4);
    const juce::MemoryBlock state (magic, juce::jmin<size_t> (8 + length, static_cast<size_t> (bytes + component.getSize() - magic)));
    const auto bundle = home.getChildFile (".lv2/quorl-test-presets.lv2");
    bundle.createDirectory();
    bundle.getChildFile ("manifest.ttl").replaceWithText (
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        "<urn:quorl-audio:ombrel:preset:test-pattern> a pset:Preset ;\n\tlv2:appliesTo <urn:quorl-audio:ombrel> ;\n"
        "\trdfs:label \"" + label + "\" ;\n\tstate:state [ <urn:quorl-audio:ombrel:StateString> \"" + state.toBase64Encoding() + "\" ] .\n");

    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    return hostState;
}

// Four seconds of a tone through the plug-in with a 16-step pattern, exported by Ardour with its
// transport at 120 BPM: each format gates on the same samples as ombrel-render does, so the export
// matches ombrel-render's output from the same input and state.
TEST_F (ArdourHost, ExportsThroughEitherFormatWhatOmbrelRenderRendersWithTheSequencerOnTheTransport)
{
    const auto state = writePatternPreset (home.get(), "Quorl Pattern");
    ASSERT_GT (state.getSize(), 0u);
    const auto stateFile = home / "pattern.state";
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    // The tone alone, as the plug-in receives it.
    const auto toneSession = home / "tone";
    const auto built = runArdour ("export-session", "none", toneSession);
    ASSERT_TRUE (built.finished()) << why (built);
    juce::String failure;
    const auto tone = exportOf (toneSession, failure);
    ASSERT_EQ (tone.getNumSamples(), 4 * 48000) << failure;
    // The export starts a cycle before the transport rolls: the tone's second channel, a cosine of
    // the transport's position, marks where it starts.
    int rolling = 0;
    while (rolling < tone.getNumSamples() && tone.getSample (1, rolling) == 0.0f)
        ++rolling;
    ASSERT_LT (rolling, 48000);
    const juce::AudioBuffer<float> fromTheStart (const_cast<float* const*> (tone.getArrayOfReadPointers()), 2, rolling,
                                                 tone.getNumSamples() - rolling);
    writeWav (home / "tone-in.wav", fromTheStart, 48000.0);

    const auto rendered = runProgram (renderTool(), { "--bundle", builtBundle().getFullPathName(), "--state", stateFile.getFullPathName(),
                                                      "--tempo", "120", "--bits", "32f", (home / "tone-in.wav").getFullPathName(),
                                                      "-o", (home / "rendered.wav").getFullPathName() },
                                      home.get());
    ASSERT_EQ (rendered.exitStatus, 0) << rendered.standardError;
    const auto expected = readWav (home / "rendered.wav").samples;

    for (const juce::String format : { "VST3", "LV2" })
    {
        SCOPED_TRACE (format.toStdString());
        const auto session = home / format;
        const auto made = runArdour ("export-session", format, session, "Quorl Pattern");
        ASSERT_TRUE (made.finished()) << why (made);
        const auto exported = exportOf (session, failure);
        ASSERT_EQ (exported.getNumSamples(), tone.getNumSamples()) << failure;

        // Ardour does not always roll after the same number of samples (256 and 272 were seen), so
        // each export is read from where its own tone starts: the plug-in has no latency, and its
        // output of silence is silence.
        int start = 0;
        while (start < exported.getNumSamples() && exported.getSample (1, start) == 0.0f)
            ++start;
        ASSERT_LT (start, 48000) << "the tone never came through";
        const auto compared = juce::jmin (expected.getNumSamples(), exported.getNumSamples() - start);

        auto largest = 0.0f;
        int firstDifference = -1;
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < compared; ++n)
            {
                const auto difference = std::abs (exported.getSample (channel, start + n) - expected.getSample (channel, n));
                if (difference >= 1.0e-4f && (firstDifference < 0 || n < firstDifference))
                    firstDifference = n;
                largest = std::max (largest, difference);
            }
        EXPECT_LT (largest, 1.0e-4f) << "first at " << firstDifference << " of the " << compared << " compared from " << start;
    }
}
} // namespace
