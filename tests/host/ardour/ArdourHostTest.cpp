// The plug-in in Debian's Ardour 7, driven headless through ardour7-lua: what Ardour lists, sets,
// loads from its own preset menu and keeps across a session reload. Ardour runs with a home of the
// test's own, so the user's settings and plug-in caches play no part, and under a time limit, so a
// hang fails the test instead of stalling the suite.

#include "support/BuiltArtefacts.h"
#include "support/HostedParameters.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"
#include "support/Vst3Presets.h"

#include <PluginHost.h>

#include <gtest/gtest.h>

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
                                           { "VST3_PATH", builtBundle().getParentDirectory() },
                                           { "LV2_PATH", juce::File (QUORL_LV2_BUNDLE_PATH).getParentDirectory() } })
            setenv (name, value.getFullPathName().toRawUTF8(), 1);

        // Ardour reads VST3 plug-ins from the cache its scanner writes; the GUI runs it on start.
        setenv ("LD_LIBRARY_PATH", ardourLibraries.getFullPathName().toRawUTF8(), 1);
        const auto scan = runProgram (ardourLibraries.getChildFile ("ardour-vst3-scanner"), { "-q", builtBundle().getFullPathName() }, home.get());
        unsetenv ("LD_LIBRARY_PATH");
        ASSERT_EQ (scan.exitStatus, 0) << scan.standardError;
    }

    ArdourReport runArdour (const juce::String& task, const juce::String& format, const juce::File& session)
    {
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

TEST_F (ArdourHost, ChoosesEveryFactoryPresetFromItsOwnLv2List)
{
    const auto report = runArdour ("presets", "LV2", home / "session");
    ASSERT_TRUE (report.finished()) << why (report);

    auto listed = report.labelsOf ("listed");
    EXPECT_EQ (listed.size(), 8) << listed.joinIntoString (", ");
    for (const auto& name : listed)
        EXPECT_TRUE (report.lines.contains ("loaded\t" + name + "\ttrue")) << name;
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
    const auto& kept = reloaded.values.at ("reloaded");
    for (const auto& [label, value] : set)
    {
        ASSERT_EQ (kept.count (label), 1u) << label;
        EXPECT_NEAR (kept.at (label), value, 1.0e-6) << label;
    }
}
} // namespace
