/*
 * Spawns a child process and follows it until it has been reaped. isRunning is the one place that
 * calls waitpid; waitForExit polls it, and the destructor alternates signals with waiting. Once
 * reaped is set, the process id is no longer used for waiting or signalling, since the system may
 * give it to another process.
 */
#include "StartedProgram.h"

#include <CStrings.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace quorl::test
{
using hosting::CStrings;

StartedProgram::StartedProgram (const juce::String& program, const juce::StringArray& extraEnvironment,
                                const juce::StringArray& arguments)
    : errorFile (juce::File::createTempFile ("err"))
{
    const auto strings = [] (const juce::StringArray& texts)
    {
        std::vector<std::string> result;
        for (const auto& text : texts)
            result.push_back (text.toStdString());
        return result;
    };
    const auto envp = CStrings::environmentWith (strings (extraEnvironment));
    auto commandLine = strings (arguments);
    // By convention the first argument is the program itself, and the spawn below takes the name
    // to look up from there.
    commandLine.insert (commandLine.begin(), program.toStdString());
    const CStrings argv (std::move (commandLine));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Its output must not hold the test's own open: ctest waits for that to close.
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, errorFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    // posix_spawnp returns an error number rather than -1. On failure processId stays -1, so
    // isRunning answers false and no signal is sent.
    if (posix_spawnp (&child, argv.get()[0], &actions, nullptr, argv.get(), envp.get()) == 0)
        processId = child;
    posix_spawn_file_actions_destroy (&actions);
}

StartedProgram::~StartedProgram()
{
    // Asked first, so that a server (jackd) takes its name out of the machine's registry.
    for (const auto signal : { SIGTERM, SIGKILL })
    {
        if (! isRunning())
            break;
        sendSignal (signal);
        // Also reaps the child, so no zombie is left. Each signal gets up to five seconds.
        waitForExit (5000);
    }

    errorFile.deleteFile();
}

bool StartedProgram::isRunning()
{
    if (processId <= 0 || reaped)
        return false;

    // With WNOHANG waitpid returns 0 while the child runs; it returns the id once, filling
    // waitStatus.
    reaped = waitpid (processId, &waitStatus, WNOHANG) == processId;
    return ! reaped;
}

void StartedProgram::sendSignal (int signal) const
{
    // The guard matters: kill with -1 would signal every process the user may reach.
    if (processId > 0 && ! reaped)
        kill (processId, signal);
}

std::optional<int> StartedProgram::waitForExit (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (isRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    if (reaped && WIFEXITED (waitStatus))
        return WEXITSTATUS (waitStatus);

    return std::nullopt;
}
} // namespace quorl::test
