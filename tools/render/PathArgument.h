#pragma once

#include "ResolvedPath.h"

#include <juce_core/juce_core.h>

#include <climits>
#include <unistd.h>

namespace quorl::render
{
/** A file named on the command line: "-" is the standard stream (input or output by where it
    stands), anything else a path taken from the current folder, its folders walked as the kernel
    walks them. */
struct PathArgument
{
    juce::File file;
    bool standardStream = false;

    static PathArgument fromCommandLine (const juce::String& text)
    {
        if (text == "-")
            return { {}, true };

        char here[PATH_MAX];
        const std::string base = getcwd (here, sizeof (here)) != nullptr ? here : ".";
        return { juce::File (juce::String::fromUTF8 (resolveFolders (text.toStdString(), base).c_str())), false };
    }

    /** What messages call it: the full path, or "standard input"/"standard output". */
    juce::String describe (bool isInput) const
    {
        return standardStream ? juce::String (isInput ? "standard input" : "standard output") : file.getFullPathName();
    }
};
} // namespace quorl::render
