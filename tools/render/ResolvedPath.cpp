#include "ResolvedPath.h"

#include "PathBytes.h"
#include "ToolError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl::render
{
namespace
{
    /** A link the kernel would refuse to follow for us under protected_symlinks. */
    bool isPlantedLink (const std::string& link, const struct stat& linkInfo)
    {
        struct stat folder {};
        if (stat (folderOf (link).c_str(), &folder) != 0)
            return false;

        const auto stickyShared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
        return stickyShared && linkInfo.st_uid != geteuid() && linkInfo.st_uid != folder.st_uid;
    }
} // namespace

std::string resolveFolders (const std::string& text, const std::string& base)
{
    const auto joined = ! text.empty() && text.front() == '/' ? text : base + "/" + text;
    const auto slash = joined.find_last_of ('/');
    const auto last = joined.substr (slash + 1);

    // "x/..", "x/." and "x/" name a folder: the whole of it is walked.
    const auto walkAll = last.empty() || last == "." || last == "..";
    char real[PATH_MAX];
    if (realpath (walkAll ? joined.c_str() : folderOf (joined).c_str(), real) == nullptr)
        return joined;

    const std::string folder (real);
    return walkAll ? folder : (folder == "/" ? "" : folder) + "/" + last;
}

std::string followLinks (const std::string& named)
{
    auto path = named;
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info {};
        if (lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            break;

        if (isPlantedLink (path, info))
            throw ToolError::aboutPath (path, "a link another user left in a shared sticky folder; not followed");

        char target[PATH_MAX];
        const auto length = readlink (path.c_str(), target, sizeof (target) - 1);
        if (length < 0)
            break;

        path = resolveFolders (std::string (target, static_cast<size_t> (length)), folderOf (path));
    }

    // As many links as the kernel follows, and still a link: a loop, which a write must not replace.
    struct stat info {};
    if (lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode))
        throw ToolError::aboutPath (named, std::strerror (ELOOP));
    return path;
}
} // namespace quorl::render
