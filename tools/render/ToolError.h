#pragma once

#include "PathBytes.h"

#include <juce_core/juce_core.h>

namespace quorl::render
{
/** Exit statuses: a file, the bundle or the render failed; or the command line asked for something
    that cannot be done. */
enum ExitStatus
{
    exitOk = 0,
    exitFailure = 1,
    exitUsage = 2
};

/** What ends a run: one line for standard error and the exit status. */
struct ToolError
{
    juce::String message;
    int exitStatus = exitFailure;

    /** "FILE: reason", the form every file error takes. */
    static ToolError aboutFile (const juce::File& file, const juce::String& reason)
    {
        return about (file.getFullPathName(), reason);
    }

    /** The same for a path as the tool keeps it, as bytes. */
    static ToolError aboutPath (const std::string& path, const juce::String& reason)
    {
        return about (printable (path), reason);
    }

    /** The same for a name that need not be a path, such as "standard input". */
    static ToolError about (const juce::String& name, const juce::String& reason)
    {
        return { name + ": " + reason, exitFailure };
    }

    static ToolError usage (const juce::String& reason) { return { reason, exitUsage }; }
};
} // namespace quorl::render
