#pragma once

#include <cerrno>
#include <optional>
#include <string>
#include <unistd.h>

namespace quorl::render
{
/** Everything a descriptor holds from where it stands to its end, through interrupted reads; nothing
    when a read fails, with errno saying why. */
inline std::optional<std::string> readToEnd (int fd)
{
    std::string bytes;
    char buffer[65536];
    for (;;)
    {
        const auto got = read (fd, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append (buffer, static_cast<size_t> (got));
    }
}
} // namespace quorl::render
