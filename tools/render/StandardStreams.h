#pragma once

namespace quorl::render::standard_streams
{
/** Opens /dev/null on each of descriptors 0, 1 and 2 that the tool was started without (`>&-`),
    before anything else opens a file: otherwise the first file or socket opened takes the freed
    number, and what is meant for standard output goes into it. Call first thing. */
void secure() noexcept;

/** Whether standard input (0), output (1) or error (2) was closed when the tool started: writing
    there, or reading, is then an error, as coreutils make it ("Bad file descriptor"). */
bool wasClosed (int descriptor) noexcept;
} // namespace quorl::render::standard_streams
