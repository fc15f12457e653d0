// ombrel-render's batch from a list of files, as schedulers run it: the list read as lines or as
// NUL-ended names, one worker's share of it, a rerun that renders only what is missing, and a report
// with a tab-separated line per file.

#include "support/RenderToolFixture.h"

#include <map>
#include <set>

namespace
{
using namespace quorl::test;

// Every test starts with five short stereo files of the same sine, 0.1 s each, and list.txt naming
// them one to a line. One name holds a space, to show that a line is not split at it.
class RenderLists : public RenderToolTest
{
protected:
    void SetUp() override
    {
        const auto sine = makeSine (2, 4800, 48000.0, 440.0, 0.5f);
        for (const auto* name : { "a.wav", "b.wav", "with space.wav", "d.wav", "e.wav" })
            writeWav (folder / name, sine, 48000.0);
        (folder / "list.txt").replaceWithText ("a.wav\nb.wav\nwith space.wav\nd.wav\ne.wav\n", false, false, "\n");
    }

    /** The report's lines, by input file name: the other fields in order. */
    std::map<juce::String, juce::StringArray> reportOf (const juce::String& name) const
    {
        std::map<juce::String, juce::StringArray> lines;
        for (const auto& line : juce::StringArray::fromLines ((folder / name).loadFileAsString().trimEnd()))
        {
            // Split at tabs only, since the paths in a report may hold spaces.
            auto fields = juce::StringArray::fromTokens (line, "\t", "");
            if (fields.isEmpty())
                continue;
            // Keyed by the bare file name, so a second line for the same name replaces the first.
            // Tests give each input a name of its own.
            const auto input = juce::File (fields[0]).getFileName();
            // With the input gone, index 0 is the output's path, 1 the status, 2 the seconds, 3
            // the peak and 4 the message.
            fields.remove (0);
            lines[input] = fields;
        }
        return lines;
    }

    // Runs the tool through env, which takes NAME=value words up to the first that is not one and
    // runs that as the command. The environment must therefore come before the tool's path.
    ProgramRun renderWith (const juce::StringArray& environment, const juce::StringArray& arguments) const
    {
        juce::StringArray all (environment);
        all.addArray ({ renderTool().getFullPathName(), "--bundle", builtBundle().getFullPathName() });
        all.addArray (arguments);
        return runProgram (juce::File ("/usr/bin/env"), all, folder.get());
    }
};

TEST_F (RenderLists, AListOfLinesOrOfNulEndedNamesIsABatch)
{
    auto run = render ({ "-q", "--files-from", "list.txt", "--output-dir", "lines" });
    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_EQ ((folder / "lines").getNumberOfChildFiles (juce::File::findFiles), 5);
    EXPECT_TRUE ((folder / "lines/with space-ombrel.wav").existsAsFile());

    // A newline is a byte a name may hold: find -print0 ends each name with a NUL instead.
    ASSERT_TRUE ((folder / "a.wav").copyFileTo (folder / "two\nlines.wav"));
    // The b after \0 is no octal digit, so the escape ends there; a name starting with 0 to 7
    // would be drawn into it.
    const char nulList[] = "two\nlines.wav\0b.wav\0";
    // sizeof also counts the NUL the compiler adds. Less that one, the list is 20 bytes: 13 and 5
    // for the names and a NUL after each.
    ASSERT_TRUE ((folder / "list0").replaceWithData (nulList, sizeof (nulList) - 1));
    run = render ({ "-q", "--files-from", "list0", "-0", "--output-dir", "nul" });
    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE ((folder / "nul/two\nlines-ombrel.wav").existsAsFile());
    EXPECT_TRUE ((folder / "nul/b-ombrel.wav").existsAsFile());

    // From standard input.
    run = runProgram (renderTool(), { "--bundle", builtBundle().getFullPathName(), "-q", "--files-from", "-", "--output-dir", "piped" },
                      folder.get(), { folder / "list.txt", false, {} });
    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_EQ ((folder / "piped").getNumberOfChildFiles (juce::File::findFiles), 5);
}

// N workers with no word between them render every file of the list once.
TEST_F (RenderLists, SharesOfAListRenderEachFileExactlyOnce)
{
    // A multiset rather than a set, so that a file taken by two shares shows up twice and fails
    // the comparison.
    std::multiset<juce::String> rendered;
    for (int share = 1; share <= 3; ++share)
    {
        SCOPED_TRACE (share);
        // A report for each share, read back to learn which inputs that share took.
        const auto run = render ({ "-q", "--files-from", "list.txt", "--shard", juce::String (share) + "/3", "--output-dir", "shares",
                                   "--report", "share" + juce::String (share) + ".tsv" });
        EXPECT_EQ (run.exitStatus, 0) << run.standardError;
        for (const auto& [input, fields] : reportOf ("share" + juce::String (share) + ".tsv"))
            rendered.insert (input);
    }
    EXPECT_EQ (rendered, (std::multiset<juce::String> { "a.wav", "b.wav", "with space.wav", "d.wav", "e.wav" }));

    // A Slurm array's tasks, numbered from 4 in steps of 2, take the same shares.
    std::multiset<juce::String> fromSlurm;
    // Counted from 4 in steps of 2, these are the first, second and third of the three tasks.
    for (const auto task : { 4, 6, 8 })
    {
        // All three tasks write slurm.tsv, which is read before the next one starts. Each run has
        // to replace it, or the names of earlier tasks would be counted again.
        const auto run = renderWith ({ "SLURM_ARRAY_TASK_ID=" + juce::String (task), "SLURM_ARRAY_TASK_MIN=4", "SLURM_ARRAY_TASK_STEP=2",
                                       "SLURM_ARRAY_TASK_COUNT=3" },
                                     { "-q", "--files-from", "list.txt", "--shard", "slurm", "--output-dir", "slurm", "--report", "slurm.tsv" });
        EXPECT_EQ (run.exitStatus, 0) << run.standardError;
        for (const auto& [input, fields] : reportOf ("slurm.tsv"))
            fromSlurm.insert (input);
    }
    EXPECT_EQ (fromSlurm, rendered);

    // Shares count from 1 to N, so 0/3 and 4/3 fall just outside on either side. All four are
    // mistakes in the command line and give status 2 rather than 1.
    const std::pair<juce::StringArray, const char*> refused[] {
        { { "--files-from", "list.txt", "--shard", "4/3" }, "expected K/N" },
        { { "--files-from", "list.txt", "--shard", "0/3" }, "expected K/N" },
        { { "--files-from", "list.txt", "--shard", "slurm" }, "not a task of a Slurm job array" },
        { { "a.wav", "--shard", "1/2" }, "--shard shares out the list --files-from reads" },
    };
    for (const auto& [arguments, message] : refused)
    {
        SCOPED_TRACE (message);
        const auto run = render (arguments);
        EXPECT_EQ (run.exitStatus, 2);
        EXPECT_TRUE (run.standardError.contains (message)) << run.standardError;
    }
}

// A batch stopped half-way is finished by running the same command again.
TEST_F (RenderLists, ARerunWithSkipExistingRendersOnlyWhatIsMissing)
{
    auto run = render ({ "-q", "--files-from", "list.txt", "--output-dir", "out" });
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;
    ASSERT_TRUE ((folder / "out/b-ombrel.wav").deleteFile());
    // The time is set back an hour so that a new render would show clearly, however coarse the
    // file system's clock is.
    const auto kept = (folder / "out/a-ombrel.wav").getLastModificationTime();
    (folder / "out/a-ombrel.wav").setLastModificationTime (kept - juce::RelativeTime::hours (1));

    run = render ({ "--files-from", "list.txt", "--output-dir", "out", "--skip-existing", "--report", "rerun.tsv" });
    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    // Five inputs less the one whose output was deleted.
    EXPECT_TRUE (run.standardOutput.contains ("skipped 4 inputs whose outputs were there already")) << run.standardOutput;
    EXPECT_TRUE ((folder / "out/b-ombrel.wav").existsAsFile());
    EXPECT_EQ ((folder / "out/a-ombrel.wav").getLastModificationTime(), kept - juce::RelativeTime::hours (1)) << "not rendered again";

    const auto report = reportOf ("rerun.tsv");
    // Skipped files get a line as well, so the report covers the whole list and not only what this
    // run rendered.
    ASSERT_EQ (report.size(), 5u);
    for (const auto& [input, fields] : report)
        EXPECT_EQ (fields[1], input == "b.wav" ? "rendered" : "skipped") << input;
}

TEST_F (RenderLists, TheReportHasALinePerFileWithItsStatusSecondsAndPeak)
{
    (folder / "broken.wav").replaceWithText ("not audio");
    const auto run = render ({ "-q", "a.wav", "broken.wav", "--output-dir", "out", "--report", "report.tsv" });
    EXPECT_EQ (run.exitStatus, 1);

    const auto report = reportOf ("report.tsv");
    ASSERT_EQ (report.size(), 2u);
    const auto& good = report.at ("a.wav");
    // Fatal, since the fields are read by index below.
    ASSERT_EQ (good.size(), 5) << good.joinIntoString ("|");
    EXPECT_EQ (good[0], (folder / "out/a-ombrel.wav").getFullPathName());
    EXPECT_EQ (good[1], "rendered");
    EXPECT_GT (good[2].getDoubleValue(), 0.0);
    // The output's peak as the batch's table shows it.
    const auto table = render ({ "a.wav", "--output-dir", "again" });
    auto row = juce::StringArray::fromTokens (juce::StringArray::fromLines (table.standardOutput)[1], " ", "");
    row.removeEmptyStrings();
    ASSERT_EQ (row[0], "a.wav") << table.standardOutput;
    // Compared as text, so the report and the table must round the peak alike.
    EXPECT_EQ (good[3], row[3]);
    const auto& bad = report.at ("broken.wav");
    // A failed file keeps all five fields, with a dash for the peak it never had, so the message
    // is at index 4 either way.
    ASSERT_EQ (bad.size(), 5) << bad.joinIntoString ("|");
    EXPECT_EQ (bad[1], "failed");
    EXPECT_EQ (bad[3], "-");
    EXPECT_TRUE (bad[4].contains ("not an audio file")) << bad[4];

    // One input with -o naming a file is a single render and not a batch, so the option is refused
    // as a mistake in the command line.
    const auto single = render ({ "a.wav", "-o", "one.wav", "--report", "r.tsv" });
    EXPECT_EQ (single.exitStatus, 2);
    EXPECT_TRUE (single.standardError.contains ("--report is for a batch")) << single.standardError;
}
} // namespace
