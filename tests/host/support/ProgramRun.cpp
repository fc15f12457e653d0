#include "ProgramRun.h"

#include "CStrings.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace quorl::test
{
ProgramRun runProgram (const juce::File& program, const juce::StringArray& arguments, const juce::File& workingFolder)
{
    // juce::ChildProcess merges or drops the streams; the tool's contract is about each one.
    const auto scratch = juce::File::createTempFile ("run");
    const auto outFile = scratch.withFileExtension ("out"), errFile = scratch.withFileExtension ("err");

    std::vector<std::string> words { program.getFullPathName().toStdString() };
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());
    const CStrings argv (std::move (words));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());

    ProgramRun run;
    pid_t child = 0;
    if (posix_spawn (&child, argv.get()[0], &actions, nullptr, argv.get(), environ) == 0)
    {
        int status = 0;
        waitpid (child, &status, 0);
        run.exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    posix_spawn_file_actions_destroy (&actions);

    run.standardOutput = outFile.loadFileAsString();
    run.standardError = errFile.loadFileAsString();
    for (const auto& file : { scratch, outFile, errFile })
        file.deleteFile();

    return run;
}
} // namespace quorl::test
