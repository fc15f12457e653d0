#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace quorl
{
/** What reading a file from outside came to. */
struct UntrustedFileRead
{
    enum class Outcome
    {
        read,           // `data` holds the whole file
        notRegularFile, // missing, a folder, a FIFO, a device or a socket (links are followed)
        tooLarge,       // more than the allowed bytes
        unreadable      // there, but it could not be opened or read
    };

    Outcome outcome = Outcome::unreadable;
    juce::MemoryBlock data;
};

/** True for a regular file, or a link to one. */
bool isRegularFile (const juce::File& file);

/** The largest preset or state file read: a real one is under 2 KB. */
constexpr size_t maxUntrustedFileBytes = 1024 * 1024;

/** Reads a whole file, but only a regular one and only up to `maxBytes`: a FIFO would block the
    caller forever and a device such as /dev/zero would never end. Never blocks on opening. */
UntrustedFileRead readUntrustedFile (const juce::File& file, size_t maxBytes = maxUntrustedFileBytes);

/** The same for a path as bytes, which need not be UTF-8. */
UntrustedFileRead readUntrustedFile (const char* path, size_t maxBytes = maxUntrustedFileBytes);
} // namespace quorl
