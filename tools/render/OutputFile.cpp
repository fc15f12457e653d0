/*
 * Opens the place a render is written to and puts the result there only when it is complete. The
 * constructor picks one of three ways: standard output, a FIFO or device written straight through,
 * or a temporary file beside the target. createStream() hands out an unbuffered stream over that
 * descriptor, and its first failure lands in the shared writeError. commit() checks that error and
 * renames the temporary file over the target; without a commit the destructor removes it and the
 * target stays as it was.
 */
#include "OutputFile.h"

#include "FileIdentity.h"
#include "PathBytes.h"
#include "ResolvedPath.h"
#include "SignalCleanup.h"
#include "StandardStreams.h"
#include "ToolError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl::render
{
namespace
{
    class DescriptorStream final : public juce::OutputStream
    {
    public:
        // The error lives in the OutputFile, so it can still be asked about after the stream is
        // gone, but the stream must not outlive that object.
        DescriptorStream (int fd, bool canSeek, int& errorSink) : descriptor (fd), seekable (canSeek), error (errorSink) {}

        // Loops because write() may take only part of the data, and a signal may interrupt it. A
        // return of zero counts as an I/O error so that the loop cannot spin. After one failure,
        // later calls write nothing and return false.
        bool write (const void* data, size_t numBytes) override
        {
            const auto* bytes = static_cast<const char*> (data);
            while (numBytes > 0 && error == 0)
            {
                const auto written = ::write (descriptor, bytes, numBytes);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                {
                    error = written < 0 ? errno : EIO;
                    break;
                }

                bytes += written;
                numBytes -= static_cast<size_t> (written);
                position += written;
            }

            return error == 0;
        }

        // Nothing is buffered here, so there is nothing to flush.
        void flush() override {}
        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            // Refusing tells a writer that wants to complete its header that it cannot go back, as
            // on a pipe.
            if (! seekable || lseek (descriptor, static_cast<off_t> (newPosition), SEEK_SET) < 0)
                return false;

            position = newPosition;
            return true;
        }

    private:
        int descriptor;
        bool seekable;
        int& error;
        juce::int64 position = 0;
    };

    juce::String systemReason (int error) { return juce::String (std::strerror (error)); }

    mode_t currentUmask()
    {
        // The mask can only be read by setting it, so it is put back at once.
        const auto mask = umask (0);
        umask (mask);
        return mask;
    }
} // namespace

OutputFile::OutputFile (const PathArgument& path) : displayName (path.describe (false))
{
    if (path.standardStream || sameFileAsStandardOutput (path.path))
    {
        if (standard_streams::wasClosed (1))
            throw ToolError::about (displayName, "Bad file descriptor");
        if (isatty (1) != 0)
            throw ToolError::about (displayName, "is a terminal; send the audio to a file or a pipe, e.g. ombrel-render in.wav -o - > out.wav");

        // Only a file that starts with this output may have its header completed; what is already
        // there (an earlier header, a log appended to) is never gone back over.
        descriptor = 1;
        const auto appending = (fcntl (descriptor, F_GETFL) & O_APPEND) != 0;
        // With O_APPEND each write goes to the end wherever the position was set, so seeking would
        // not bring a writer back to its header. A pipe makes lseek fail and is not seekable
        // either.
        seekable = ! appending && lseek (descriptor, 0, SEEK_CUR) == 0;
        return;
    }

    const auto target = followLinks (path.path);
    struct stat existing {};
    const auto exists = stat (target.c_str(), &existing) == 0;

    if (exists && S_ISDIR (existing.st_mode))
        throw ToolError::about (displayName, "is a folder; give a file name");

    if (exists && ! S_ISREG (existing.st_mode))
    {
        // A FIFO or a device: written through, never replaced.
        descriptor = open (target.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor < 0)
            throw ToolError::about (displayName, "cannot be written (" + systemReason (errno) + ")");

        ownsDescriptor = true;
        seekable = lseek (descriptor, 0, SEEK_CUR) >= 0;
        return;
    }

    const auto folder = folderOf (target);
    if (! isFolder (folder))
        throw ToolError::about (displayName, "cannot be written: the folder " + printable (folder) + " does not exist");

    // Renaming over a file needs only the folder's permission; the file's own must be asked.
    if (exists && access (target.c_str(), W_OK) != 0)
        throw ToolError::about (displayName, "cannot be written (" + systemReason (errno) + ")");

    // Named after the output where the name leaves room, so that a user who finds it knows whose it is.
    const auto name = fileNameOf (target);
    const auto longestName = pathconf (folder.c_str(), _PC_NAME_MAX);
    const auto room = longestName > 0 ? static_cast<size_t> (longestName) : size_t (255);
    // The leading dot and ".XXXXXX" add 8 characters: with a limit of 255, a name of 247 still
    // fits and one of 248 gets the short form. The file sits in the target's folder because
    // rename() cannot cross file systems.
    temporaryPath = pathIn (folder, name.size() + 8 <= room ? "." + name + ".XXXXXX" : std::string (".ombrel-XXXXXX"));
    const signal_cleanup::SignalsHeld held; // a signal between making and tracking would leave the file
    // Replaces the X's in temporaryPath in place, so the string then holds the real name.
    descriptor = mkostemp (temporaryPath.data(), O_CLOEXEC);
    if (descriptor < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        throw ToolError::about (displayName, "cannot be written: the folder " + printable (folder)
                                                 + " must let this user make files, since the render is written beside the output and"
                                                   " takes its place only once it succeeded (" + systemReason (errno) + ")");
    if (descriptor < 0)
        throw ToolError::about (displayName, "cannot be written (" + systemReason (errno) + ")");

    // A constructor that throws never reaches its destructor, so the refusals above all come
    // before the temporary file exists.
    ownsDescriptor = true;
    seekable = true;
    targetPath = target;
    cleanupSlot = signal_cleanup::trackFile (temporaryPath.c_str());

    if (exists)
    {
        // The replacement keeps the old file's permission bits and, where allowed, its owner.
        fchmod (descriptor, existing.st_mode & 07777);
        if (existing.st_uid != geteuid() || existing.st_gid != getegid())
        {
            // Giving a file away usually needs privileges, so a failure is accepted and the render
            // goes on.
            const auto ownerKept = fchown (descriptor, existing.st_uid, existing.st_gid);
            juce::ignoreUnused (ownerKept);
        }
    }
    else
    {
        // mkostemp makes the file private to its owner; this gives it the mode of an ordinary new
        // file, 0644 under a umask of 022.
        fchmod (descriptor, 0666 & ~currentUmask());
    }
}

// Standard output is not owned and stays open. A temporary file never committed is deleted before
// its slot is released, so a signal in between still finds it tracked.
OutputFile::~OutputFile()
{
    if (ownsDescriptor)
        close (descriptor);

    if (! temporaryPath.empty())
        unlink (temporaryPath.c_str());

    signal_cleanup::release (cleanupSlot);
}

std::unique_ptr<juce::OutputStream> OutputFile::createStream()
{
    return std::make_unique<DescriptorStream> (descriptor, seekable, writeError);
}

void OutputFile::checkWritten() const
{
    if (writeError != 0)
        throw ToolError::about (displayName, "writing failed (" + systemReason (writeError) + ")");
}

// Call it once the stream is finished with, since a temporary file's descriptor is closed here.
// For standard output, a FIFO or a device only the write error is checked.
void OutputFile::commit()
{
    checkWritten();
    if (temporaryPath.empty())
        return;

    // Some file systems report a failed write only at close, so this comes before the target is
    // touched.
    if (close (descriptor) != 0)
        throw ToolError::about (displayName, "writing failed (" + systemReason (errno) + ")");

    ownsDescriptor = false;
    // The rename swaps the file in one step: anyone opening the target gets the old content or the
    // whole new one.
    if (rename (temporaryPath.c_str(), targetPath.c_str()) != 0)
        throw ToolError::about (displayName, "cannot be replaced (" + systemReason (errno) + ")");

    // Forgotten only after the rename succeeded; until then the destructor still has to remove the
    // file.
    temporaryPath.clear();
    signal_cleanup::release (cleanupSlot);
    cleanupSlot = -1;
}
} // namespace quorl::render
