#include "BatchRender.h"

#include "FileIdentity.h"
#include "ProgressBar.h"
#include "ReadToEnd.h"
#include "RenderSummary.h"
#include "SignalCleanup.h"
#include "ToolError.h"

#include <CStrings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorl::render
{
namespace
{
    struct Job
    {
        PathArgument input;
        PathArgument output;
        pid_t child = -1;
        int summaryPipe = -1, errorPipe = -1;
        int cleanupSlot = -1;
        juce::String row;
        juce::String error; // as the render said it, naming its file
        bool succeeded = false;
        bool skipped = false;    // its output was there already
        double startedAt = 0.0;  // milliseconds
        double seconds = 0.0;    // from its start to its end, loading the plug-in included
        std::optional<double> outputPeakDb;
    };

    /** The file's line of the report: input, output, status, seconds, output peak in dBFS, and what
        went wrong; tab-separated, names as the tool shows them (a tab or a newline in one as \x09, \x0a). */
    juce::String reportLine (const Job& job)
    {
        const auto status = job.skipped ? "skipped" : job.succeeded ? "rendered" : "failed";
        const auto peak = job.outputPeakDb.has_value() ? (std::isfinite (*job.outputPeakDb) ? juce::String (*job.outputPeakDb, 2) : juce::String ("-inf"))
                                                       : juce::String ("-");
        return printable (job.input.path) + "\t" + printable (job.output.path) + "\t" + status + "\t"
               + (job.skipped ? juce::String ("0") : juce::String (job.seconds, 3)) + "\t" + peak + "\t" + job.error + "\n";
    }

    /** What a worker wrote into its pipe, all of it: it has ended. */
    juce::String drain (int fd)
    {
        const auto bytes = readToEnd (fd).value_or (std::string());
        close (fd);
        return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
    }

    void start (Job& job, const RenderOptions& options)
    {
        // The very program that is running: a name looked up again could find another one. Every
        // name goes to it as the bytes it was given.
        std::vector<std::string> words { "/proc/self/exe", "--batch-row", std::to_string (getpid()), "--quiet" };
        words.insert (words.end(), options.settingsArguments.begin(), options.settingsArguments.end());
        words.insert (words.end(), { "-o", job.output.path, job.input.path });
        const hosting::CStrings argv (std::move (words));

        int summary[2], errors[2];
        if (pipe2 (summary, O_CLOEXEC) != 0 || pipe2 (errors, O_CLOEXEC) != 0)
            throw ToolError { "cannot start a render (" + juce::String (std::strerror (errno)) + ")" };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, summary[1], 1);
        posix_spawn_file_actions_adddup2 (&actions, errors[1], 2);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        const auto spawned = posix_spawn (&job.child, argv.get()[0], &actions, nullptr, argv.get(), environ);
        posix_spawn_file_actions_destroy (&actions);
        close (summary[1]);
        close (errors[1]);

        if (spawned != 0)
            throw ToolError { "cannot start a render (" + juce::String (std::strerror (spawned)) + ")" };

        job.cleanupSlot = signal_cleanup::trackChild (job.child);
        job.startedAt = juce::Time::getMillisecondCounterHiRes();
        job.summaryPipe = summary[0];
        job.errorPipe = errors[0];
    }

    void finish (Job& job, int status)
    {
        signal_cleanup::release (job.cleanupSlot);
        const auto summary = drain (job.summaryPipe);
        const auto errors = drain (job.errorPipe).trim();
        job.seconds = (juce::Time::getMillisecondCounterHiRes() - job.startedAt) / 1000.0;
        const auto figures = readSummaryRecord (summary);
        job.succeeded = WIFEXITED (status) && WEXITSTATUS (status) == 0 && figures.has_value();

        const auto name = printable (fileNameOf (job.input.path));
        if (job.succeeded)
        {
            job.row = formatBatchRow (name, &*figures, {});
            job.outputPeakDb = figures->outputLevels.peakDb;
            return;
        }

        job.error = errors.isNotEmpty() ? errors.fromFirstOccurrenceOf ("ombrel-render: ", false, false)
                                        : job.input.describe (true) + ": the render stopped (status " + juce::String (status) + ")";
        job.row = formatBatchRow (name, nullptr, job.error);
    }
} // namespace

BatchOutcome runBatch (const RenderOptions& options)
{
    std::vector<Job> jobs;
    std::vector<NamedPath> paths;
    for (const auto& input : options.inputs)
    {
        auto& job = jobs.emplace_back();
        job.input = input;
        job.output = batchOutputFor (options, input);
        paths.push_back ({ input.describe (true), input, true });
        paths.push_back ({ "the output of " + input.describe (true), jobs.back().output, false });
    }

    // Two inputs of one name from different folders, or an input that is another's output.
    refuseSameFiles (paths);

    // Outputs are only ever there whole (written aside and renamed): one that is there is done.
    if (options.skipExisting)
        for (auto& job : jobs)
        {
            struct stat info {};
            job.skipped = stat (job.output.path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
            if (job.skipped)
                job.row = printable (fileNameOf (job.input.path)).paddedRight (' ', 30) + "  skipped: its output is there already\n";
        }

    if (options.outputFolder.has_value() && mkdir (options.outputFolder->c_str(), 0777) != 0 && errno != EEXIST)
        throw ToolError::aboutPath (*options.outputFolder, "cannot be made (" + juce::String (std::strerror (errno)) + ")");

    const auto parallel = options.jobs > 0 ? options.jobs : juce::jmax (1, static_cast<int> (std::thread::hardware_concurrency()));
    size_t next = 0;
    auto running = 0;
    auto done = 0;
    ProgressBar progress (! options.quiet);

    const auto toRender = static_cast<int> (std::count_if (jobs.begin(), jobs.end(), [] (const Job& job) { return ! job.skipped; }));
    while (next < jobs.size() || running > 0)
    {
        for (; running < parallel && next < jobs.size(); ++next)
            if (! jobs[next].skipped)
            {
                start (jobs[next], options);
                ++running;
            }
        if (running == 0)
            break;

        int status = 0;
        const auto ended = waitpid (-1, &status, 0);
        if (ended < 0)
        {
            if (errno == EINTR)
                continue;
            throw ToolError { "lost track of the renders (" + juce::String (std::strerror (errno)) + ")" };
        }

        for (auto& job : jobs)
            if (job.child == ended)
            {
                finish (job, status);
                --running;
                progress.count (++done, toRender);
            }
    }

    BatchOutcome outcome { batchTableHeading(), {}, {} };
    for (const auto& job : jobs)
    {
        outcome.table << job.row;
        outcome.report << reportLine (job);
        if (! job.succeeded && ! job.skipped)
            outcome.errors.add (job.error);
    }
    if (const auto skipped = static_cast<int> (jobs.size()) - toRender; skipped > 0)
        outcome.table << "skipped " << skipped << (skipped == 1 ? " input whose output was" : " inputs whose outputs were") << " there already\n";

    return outcome;
}
void endWithBatch (pid_t parent)
{
    // Told by the kernel when the process that started this one goes, even by SIGKILL; a parent
    // gone before this call has already left this process to another.
    prctl (PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        raise (SIGTERM);
}
} // namespace quorl::render
