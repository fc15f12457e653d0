#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace quorl::presets
{
/** One version of one file: replacing the file (as saving does) or rewriting it gives another
    stamp, so something shown from a file can be checked to still be what was shown. */
struct PresetFileStamp
{
    unsigned long long device = 0, inode = 0;
    long long size = 0, modifiedNanoseconds = 0, changedNanoseconds = 0;

    bool operator== (const PresetFileStamp& other) const noexcept;
    bool operator!= (const PresetFileStamp& other) const noexcept { return ! (*this == other); }

    /** Nothing when the file is not there (links are followed, as the preset list follows them). */
    static std::optional<PresetFileStamp> of (const juce::File& file);
};
} // namespace quorl::presets
