#pragma once

#include "PathArgument.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace quorl::render
{
/** One file the tool writes, the way shell users expect. A regular file, or a new one, is written
    under a hidden temporary name beside it and put in place by commit(), keeping the old file's
    permission bits, so a failed or interrupted run leaves the old file as it was. Anything else (a
    FIFO, a device, standard output, the file standard output already points at) is written into
    directly, as it streams. A symlink is followed: its target is what gets written. */
class OutputFile
{
public:
    /** Opens the output, or throws a ToolError naming it: its folder is missing, it is a folder,
        or the user may not write it. */
    explicit OutputFile (const PathArgument& path);
    ~OutputFile();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    /** The user's name for it, as every message gives it. */
    const juce::String& name() const noexcept { return displayName; }

    bool isSeekable() const noexcept { return seekable; }
    bool isStandardOutput() const noexcept { return descriptor == 1; }

    /** A stream onto the output; a failed write is remembered here and reported by checkWritten(). */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Throws a ToolError naming the output, with the system's reason, if any write to it failed. */
    void checkWritten() const;

    /** Puts a temporary file in place of its target; nothing to do for a direct output. */
    void commit();

private:
    juce::String displayName;
    int descriptor = -1;
    bool ownsDescriptor = false;
    bool seekable = false;
    int writeError = 0;

    std::string temporaryPath, targetPath; // empty for a direct output
    int cleanupSlot = -1;
};
} // namespace quorl::render
