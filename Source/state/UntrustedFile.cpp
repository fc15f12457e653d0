#include "UntrustedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorl
{
namespace
{
    struct FileDescriptor
    {
        explicit FileDescriptor (int fdToOwn) noexcept : fd (fdToOwn) {}
        ~FileDescriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }
        FileDescriptor (const FileDescriptor&) = delete;
        FileDescriptor& operator= (const FileDescriptor&) = delete;

        const int fd;
    };

    UntrustedFileRead outcome (UntrustedFileRead::Outcome what) { return { what, {} }; }
} // namespace

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

UntrustedFileRead readUntrustedFile (const juce::File& file, size_t maxBytes)
{
    return readUntrustedFile (file.getFullPathName().toRawUTF8(), maxBytes);
}

UntrustedFileRead readUntrustedFile (const char* path, size_t maxBytes)
{
    using Outcome = UntrustedFileRead::Outcome;

    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const FileDescriptor source { ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) };
    if (source.fd < 0)
        return outcome (errno == ENOENT || errno == ENOTDIR || errno == ENXIO ? Outcome::notRegularFile
                                                                             : Outcome::unreadable);

    // Judge what was opened, not the path, so a file swapped in between cannot slip through.
    struct stat info {};
    if (::fstat (source.fd, &info) != 0)
        return outcome (Outcome::unreadable);
    if (! S_ISREG (info.st_mode))
        return outcome (Outcome::notRegularFile);
    if (static_cast<unsigned long long> (info.st_size) > maxBytes)
        return outcome (Outcome::tooLarge);

    // The file may still grow while it is read, so the limit holds for what is read too.
    UntrustedFileRead result { Outcome::read, {} };
    char chunk[16384];
    for (;;)
    {
        const auto got = ::read (source.fd, chunk, sizeof (chunk));
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return outcome (Outcome::unreadable);
        }
        result.data.append (chunk, static_cast<size_t> (got));
        if (result.data.getSize() > maxBytes)
            return outcome (Outcome::tooLarge);
    }

    return result;
}
} // namespace quorl
