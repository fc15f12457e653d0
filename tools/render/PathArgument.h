#pragma once

#include "PathBytes.h"
#include "ResolvedPath.h"

#include <juce_core/juce_core.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace quorl::render
{
/** A file named on the command line: "-" is the standard stream (input or output by where it
    stands), anything else a path taken from the current folder, its folders walked as the kernel
    walks them. The path keeps the bytes it was given, whatever their encoding. */
struct PathArgument
{
    std::string path; // absolute; empty for a standard stream
    bool standardStream = false;

    static PathArgument fromCommandLine (const std::string& text)
    {
        if (text == "-")
            return { {}, true };

        char here[PATH_MAX];
        const std::string base = getcwd (here, sizeof (here)) != nullptr ? here : ".";
        return { resolveFolders (text, base), false };
    }

    /** What messages call it: the full path, or "standard input"/"standard output". */
    juce::String describe (bool isInput) const
    {
        return standardStream ? juce::String (isInput ? "standard input" : "standard output") : printable (path);
    }
};
} // namespace quorl::render
