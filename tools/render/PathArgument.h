#pragma once

#include <juce_core/juce_core.h>

namespace quorl::render
{
/** A file named on the command line: "-" is the standard stream (input or output by where it
    stands), anything else a path taken from the current folder. */
struct PathArgument
{
    juce::File file;
    bool standardStream = false;

    static PathArgument fromCommandLine (const juce::String& text)
    {
        if (text == "-")
            return { {}, true };

        return { juce::File::getCurrentWorkingDirectory().getChildFile (text), false };
    }

    /** What messages call it: the full path, or "standard input"/"standard output". */
    juce::String describe (bool isInput) const
    {
        return standardStream ? juce::String (isInput ? "standard input" : "standard output") : file.getFullPathName();
    }
};
} // namespace quorl::render
