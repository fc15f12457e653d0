/*
 * Takes a file's identity, size and times from one stat call and compares them field by field, so
 * PresetManager can refuse to delete a file that is no longer the one shown.
 */
#include "PresetFileStamp.h"

#include <sys/stat.h>

namespace quorl::presets
{
bool PresetFileStamp::operator== (const PresetFileStamp& other) const noexcept
{
    // The change time also moves when a program sets the modification time back.
    return device == other.device && inode == other.inode && size == other.size
           && modifiedNanoseconds == other.modifiedNanoseconds && changedNanoseconds == other.changedNanoseconds;
}

std::optional<PresetFileStamp> PresetFileStamp::of (const juce::File& file)
{
    struct stat info {};
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;

    // 2 s and 5 ns become 2000000005.
    const auto nanoseconds = [] (const timespec& t) { return static_cast<long long> (t.tv_sec) * 1000000000LL + t.tv_nsec; };
    return PresetFileStamp { static_cast<unsigned long long> (info.st_dev), static_cast<unsigned long long> (info.st_ino),
                             static_cast<long long> (info.st_size), nanoseconds (info.st_mtim), nanoseconds (info.st_ctim) };
}
} // namespace quorl::presets
