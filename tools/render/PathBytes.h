#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace quorl::render
{
// Paths are kept as the bytes they were given in: the kernel takes any byte but '/' and NUL in a
// name, and a name in an encoding other than UTF-8 still names the user's file. A path is made
// text only to be shown.

/** The folder of an absolute path: "/a/b.wav" gives "/a", "/b.wav" gives "/". */
std::string folderOf (const std::string& path);

/** The last name of a path: "/a/b.wav" gives "b.wav". */
std::string fileNameOf (const std::string& path);

/** `name` in `folder`. */
std::string pathIn (const std::string& folder, const std::string& name);

/** A file name's extension, from its last dot, in ASCII lower case: "take.WAV" gives ".wav",
    "take" nothing. */
std::string extensionOf (const std::string& fileName);

/** A file name without its extension; a name whose only dot leads it is all name. */
std::string withoutExtension (const std::string& fileName);

/** True when the path leads to a folder, links followed. */
bool isFolder (const std::string& path);

/** The path without the slashes that end it ("mixed/" is "mixed"); "/" stays itself. */
std::string withoutTrailingSlashes (const std::string& path);

/** True when the bytes are well-formed UTF-8. */
bool isUtf8 (const std::string& bytes);

/** The bytes as a message shows them: UTF-8 as it is; a byte that belongs to no UTF-8
    character, and control characters, as \xHH, so a terminal shows them and obeys none. */
juce::String printable (const std::string& bytes);
} // namespace quorl::render
