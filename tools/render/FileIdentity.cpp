#include "FileIdentity.h"

#include "PathBytes.h"
#include "ResolvedPath.h"
#include "ToolError.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl::render
{
namespace
{
    struct Identity
    {
        dev_t device;
        ino_t inode;
        std::string nameInFolder; // for a file not there yet: its name in the folder (device, inode)

        bool operator== (const Identity& other) const
        {
            return device == other.device && inode == other.inode && nameInFolder == other.nameInFolder;
        }
    };

    std::optional<Identity> identify (const NamedPath& named)
    {
        struct stat info {};
        if (named.path.standardStream)
        {
            if (fstat (named.isInput ? 0 : 1, &info) != 0 || ! S_ISREG (info.st_mode))
                return std::nullopt;
            return Identity { info.st_dev, info.st_ino, {} };
        }

        const auto target = followLinks (named.path.path);
        if (stat (target.c_str(), &info) == 0)
            return S_ISREG (info.st_mode) ? std::optional<Identity> (Identity { info.st_dev, info.st_ino, {} }) : std::nullopt;

        if (stat (folderOf (target).c_str(), &info) != 0)
            return std::nullopt;
        return Identity { info.st_dev, info.st_ino, fileNameOf (target) };
    }

    /** Standard output is one stream whatever it is: a pipe cannot take a WAV and a PNG either. */
    bool bothStandardOutput (const NamedPath& a, const NamedPath& b)
    {
        return a.path.standardStream && b.path.standardStream && ! a.isInput && ! b.isInput;
    }
} // namespace

bool sameFileAsStandardOutput (const std::string& path)
{
    struct stat named {}, standardOutput {};
    return stat (path.c_str(), &named) == 0 && fstat (1, &standardOutput) == 0
           && named.st_dev == standardOutput.st_dev && named.st_ino == standardOutput.st_ino;
}

void refuseSameFiles (const std::vector<NamedPath>& paths)
{
    std::vector<std::optional<Identity>> identities;
    for (const auto& named : paths)
        identities.push_back (identify (named));

    // Two names for one input read the same bytes twice; only a write can spoil a read or a write.
    for (size_t i = 0; i < paths.size(); ++i)
        for (size_t j = i + 1; j < paths.size(); ++j)
            if ((! (paths[i].isInput && paths[j].isInput) && identities[i].has_value() && identities[i] == identities[j])
                || bothStandardOutput (paths[i], paths[j]))
                throw ToolError::usage (paths[i].role + " and " + paths[j].role + " are the same file ("
                                        + paths[j].path.describe (paths[j].isInput) + "); nothing was written");
}
} // namespace quorl::render
