#include "StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace quorl::render::standard_streams
{
namespace
{
    std::array<bool, 3> closedAtStart {};
} // namespace

void secure() noexcept
{
    for (int descriptor = 0; descriptor < 3; ++descriptor)
    {
        if (fcntl (descriptor, F_GETFD) != -1)
            continue;
        closedAtStart[static_cast<size_t> (descriptor)] = true;
        // The lowest free number is this one, as the ones below it are open by now.
        const auto opened = open ("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened != descriptor && opened >= 0)
            close (opened);
    }
}

bool wasClosed (int descriptor) noexcept
{
    return descriptor >= 0 && descriptor < 3 && closedAtStart[static_cast<size_t> (descriptor)];
}
} // namespace quorl::render::standard_streams
