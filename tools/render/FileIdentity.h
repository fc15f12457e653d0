#pragma once

#include "PathArgument.h"

#include <string>
#include <vector>

namespace quorl::render
{
/** True when `path` is the very file (device and inode) that standard output already writes to,
    as /dev/stdout is. */
bool sameFileAsStandardOutput (const std::string& path);

struct NamedPath
{
    juce::String role; // "the input", "-o", "--plot" ...
    PathArgument path;
    bool isInput = false;
};

/** Throws a usage ToolError when two of these name the same file, however spelled: ./a.wav, a
    symlink and a hard link are all a.wav. Only files that could be overwritten count (regular files
    and paths not yet there); two names for one FIFO or terminal are left alone. */
void refuseSameFiles (const std::vector<NamedPath>& paths);
} // namespace quorl::render
