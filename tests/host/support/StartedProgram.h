#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace quorl::test
{
/** A program left running while the test looks at it, its standard error kept in a file. Asked to
    end (SIGTERM), then killed, when the test is done with it, if it has not ended by then. */
class StartedProgram
{
public:
    /** Starts `program` (a path, or a name looked up on PATH) with these arguments and the
        caller's environment, `extraEnvironment` ("NAME=value") added or replacing what the caller
        has. */
    StartedProgram (const juce::String& program, const juce::StringArray& extraEnvironment,
                    const juce::StringArray& arguments = {});
    ~StartedProgram();

    StartedProgram (const StartedProgram&) = delete;
    StartedProgram& operator= (const StartedProgram&) = delete;

    bool isRunning();
    void sendSignal (int signal) const;

    /** The exit status once the program has exited by itself within `timeoutMs`; nothing if it is
        still running or was ended by a signal. */
    std::optional<int> waitForExit (int timeoutMs);

    juce::String standardError() const { return errorFile.loadFileAsString(); }
    int getProcessId() const noexcept { return processId; }

private:
    int processId = -1;
    int waitStatus = 0;
    bool reaped = false;
    juce::File errorFile;
};
} // namespace quorl::test
