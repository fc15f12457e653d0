#include "Spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace quorl::test
{
int runToCompletion (const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                     const std::string& outputFile)
{
    auto words = arguments;
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    auto variables = extraEnvironment;
    for (auto** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back (*variable); // after ours: the first of a name wins
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back (variable.data());
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    auto status = -1;
    if (posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
    {
        int waitStatus = 0;
        waitpid (child, &waitStatus, 0);
        status = WIFEXITED (waitStatus) ? WEXITSTATUS (waitStatus) : -1;
    }

    posix_spawn_file_actions_destroy (&actions);
    return status;
}
} // namespace quorl::test
