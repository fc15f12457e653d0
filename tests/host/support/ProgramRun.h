#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace quorl::test
{
struct ProgramRun
{
    int exitStatus = -1; // -1 when the program did not exit by itself
    int signal = 0;      // the signal that ended it, 0 when it exited
    juce::String standardOutput;
    juce::String standardError;
};

/** Where a program's standard streams come from and go to. */
struct ProgramStreams
{
    juce::File standardInput { "/dev/null" };
    bool inputFromPipe = false; // the test writes standard input through RunningProgram::input()
    juce::File standardOutput;  // a file of the test's own instead of the collected text
};

/** A program started from `workingFolder`, both output streams collected separately (the tool's
    contract is about each one). */
class RunningProgram
{
public:
    RunningProgram (const juce::File& program, const juce::StringArray& arguments, const juce::File& workingFolder,
                    const ProgramStreams& streams = {});

    /** The program's path and its arguments as bytes, for names that are not UTF-8 text. */
    RunningProgram (std::vector<std::string> command, const juce::File& workingFolder, const ProgramStreams& streams = {});
    ~RunningProgram();

    RunningProgram (const RunningProgram&) = delete;
    RunningProgram& operator= (const RunningProgram&) = delete;

    pid_t processId() const noexcept { return child; }

    /** The write end of standard input when it is a pipe; -1 once closed. */
    int input() const noexcept { return inputPipe; }
    void closeInput();

    /** Waits for the end and collects what the program wrote. Close a piped input first if the
        program reads to its end. */
    ProgramRun finish();

private:
    pid_t child = -1;
    int inputPipe = -1;
    juce::File outFile, errFile;
    bool collectOutput = true;
    bool finished = false;
};

/** Runs a program to completion with these arguments, from `workingFolder`. */
ProgramRun runProgram (const juce::File& program, const juce::StringArray& arguments, const juce::File& workingFolder,
                       const ProgramStreams& streams = {});

/** The same with the arguments as bytes. */
ProgramRun runProgramWithBytes (const juce::File& program, std::vector<std::string> arguments, const juce::File& workingFolder,
                                const ProgramStreams& streams = {});
} // namespace quorl::test
