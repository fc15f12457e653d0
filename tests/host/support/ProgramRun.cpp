/*
 * Runs a program as a child process and gathers its exit status, signal and output. The
 * constructor spawns the child with output and errors going to files, which, unlike pipes, cannot
 * fill up and stall it while the parent waits. finish() waits for the child, then loads the files.
 * With piped input, call closeInput() before finish() if the child reads to the end of its input,
 * because finish() closes the pipe only after the wait.
 */
#include "ProgramRun.h"

#include <CStrings.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>


namespace quorl::test
{
namespace
{
    std::vector<std::string> commandOf (const juce::File& program, const juce::StringArray& arguments)
    {
        std::vector<std::string> words { program.getFullPathName().toStdString() };
        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());
        return words;
    }
} // namespace

RunningProgram::RunningProgram (const juce::File& program, const juce::StringArray& arguments, const juce::File& workingFolder,
                                const ProgramStreams& streams)
    : RunningProgram (commandOf (program, arguments), workingFolder, streams)
{
}

RunningProgram::RunningProgram (std::vector<std::string> command, const juce::File& workingFolder, const ProgramStreams& streams)
{
    // Serves only as a unique base name for the .out and .err files.
    const auto scratch = juce::File::createTempFile ("run");
    scratch.deleteFile();
    // With no output file named, the text is returned in ProgramRun and the file deleted. A file
    // the caller named is left in place.
    collectOutput = streams.standardOutput == juce::File();
    outFile = collectOutput ? scratch.withFileExtension ("out") : streams.standardOutput;
    errFile = scratch.withFileExtension ("err");

    const hosting::CStrings argv (std::move (command));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    int pipeEnds[2] { -1, -1 };
    // O_CLOEXEC keeps the child from inheriting the write end, which would stop it from ever
    // seeing the end of its input. The copy made on descriptor 0 does not carry the flag and stays
    // open.
    if (streams.inputFromPipe && pipe2 (pipeEnds, O_CLOEXEC) == 0)
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[0], 0);
    else
        posix_spawn_file_actions_addopen (&actions, 0, streams.standardInput.getFullPathName().toRawUTF8(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());

    if (posix_spawn (&child, argv.get()[0], &actions, nullptr, argv.get(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy (&actions);

    // The parent keeps just the write end, so the pipe has no reader left once the child is gone.
    if (pipeEnds[0] >= 0)
    {
        close (pipeEnds[0]);
        inputPipe = pipeEnds[1];
    }
}

RunningProgram::~RunningProgram()
{
    // Killing first means the wait inside finish() cannot hang on a child that would run on.
    if (! finished && child > 0)
    {
        kill (child, SIGKILL);
        finish();
    }
}

void RunningProgram::closeInput()
{
    if (inputPipe >= 0)
        close (inputPipe);
    // Marks the pipe as closed, so a second call, such as the one in finish(), cannot close a
    // descriptor number reused since.
    inputPipe = -1;
}

ProgramRun RunningProgram::finish()
{
    ProgramRun run;
    if (child > 0)
    {
        int status = 0;
        waitpid (child, &status, 0);
        // A child that exits with 3 gives exitStatus 3 and signal 0; one ended by SIGKILL gives -1
        // and 9.
        run.exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        run.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    }
    closeInput();

    finished = true;
    run.standardError = errFile.loadFileAsString();
    errFile.deleteFile();
    if (collectOutput)
    {
        run.standardOutput = outFile.loadFileAsString();
        outFile.deleteFile();
    }
    return run;
}

ProgramRun runProgram (const juce::File& program, const juce::StringArray& arguments, const juce::File& workingFolder,
                       const ProgramStreams& streams)
{
    return RunningProgram (program, arguments, workingFolder, streams).finish();
}

ProgramRun runProgramWithBytes (const juce::File& program, std::vector<std::string> arguments, const juce::File& workingFolder,
                                const ProgramStreams& streams)
{
    // The program's path goes first because the spawn takes element 0 as both the file to run and
    // argv[0].
    arguments.insert (arguments.begin(), program.getFullPathName().toStdString());
    return RunningProgram (std::move (arguments), workingFolder, streams).finish();
}
} // namespace quorl::test
