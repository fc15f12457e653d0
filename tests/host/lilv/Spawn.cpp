/*
 * Starts a program by name through the PATH search, sends its standard output to a file, and
 * blocks until the program ends, reducing the outcome to one number.
 */
#include "Spawn.h"

#include "support/CStrings.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace quorl::test
{
int runToCompletion (const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                     const std::string& outputFile)
{
    const CStrings argv (arguments);
    const auto envp = CStrings::environmentWith (extraEnvironment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    // Stays -1 when the spawn fails, so a program that could not be started reads the same as one
    // ended by a signal.
    auto status = -1;
    if (posix_spawnp (&child, argv.get()[0], &actions, nullptr, argv.get(), envp.get()) == 0)
    {
        int waitStatus = 0;
        waitpid (child, &waitStatus, 0);
        status = WIFEXITED (waitStatus) ? WEXITSTATUS (waitStatus) : -1;
    }

    posix_spawn_file_actions_destroy (&actions);
    return status;
}
} // namespace quorl::test
