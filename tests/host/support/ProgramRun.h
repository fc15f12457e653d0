#pragma once

#include <juce_core/juce_core.h>

namespace quorl::test
{
struct ProgramRun
{
    int exitStatus = -1;
    juce::String standardOutput;
    juce::String standardError;
};

/** Runs a program to completion with these arguments, from `workingFolder`, and collects its exit
    status and both output streams separately. */
ProgramRun runProgram (const juce::File& program, const juce::StringArray& arguments, const juce::File& workingFolder);
} // namespace quorl::test
