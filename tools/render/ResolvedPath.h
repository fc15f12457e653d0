#pragma once

#include <string>

namespace quorl::render
{
/** `text` as the kernel walks it from `base` (for a relative path): every folder on the way is
    followed in order, links and ".." included, never trimmed from the text. The last name is kept as
    given, since it may not exist yet or may be a link the caller wants to see. A path whose folders
    cannot be walked is returned joined as it is, for the open that follows to report why. */
std::string resolveFolders (const std::string& text, const std::string& base);

/** The path a write to `path` ends up at: links in its last name followed, also when the last one
    dangles. A link in a sticky world-writable folder (such as the temporary folder) is followed only
    when it belongs to this user or to the folder's owner, as the kernel's protected_symlinks rule
    has it; another's is refused with a ToolError naming it, and so is a loop of links. */
std::string followLinks (const std::string& path);
} // namespace quorl::render
