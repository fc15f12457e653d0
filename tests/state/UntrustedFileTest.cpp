// Files named by users may be anything: a FIFO would block the reader forever, a device such as
// /dev/zero would never end.

#include <state/UntrustedFile.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Outcome = quorl::UntrustedFileRead::Outcome;

// TemporaryFile only picks an unused path, so the constructor makes a directory there. The
// destructor deletes recursively, before the member's own clean-up, because a plain delete would
// fail on a folder that still has entries.
struct ScratchFolder
{
    juce::TemporaryFile folder { "untrusted" };
    ScratchFolder() { folder.getFile().createDirectory(); }
    ~ScratchFolder() { folder.getFile().deleteRecursively(); }
    juce::File operator/ (const char* name) const { return folder.getFile().getChildFile (name); }
};

// The target need not exist, which lets the test make a dangling link. A failed assertion returns
// from this helper only; the test carries on.
void link (const juce::File& target, const juce::File& at)
{
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
}
} // namespace

TEST (UntrustedFile, ReadsOnlyRegularFilesUpToTheLimit)
{
    const ScratchFolder folder;
    const auto limit = quorl::maxUntrustedFileBytes;
    ASSERT_EQ (limit, 1024u * 1024u);

    ASSERT_TRUE ((folder / "small.preset").replaceWithText ("<A/>"));
    // An ASCII x takes one byte, so character counts equal file sizes: 1048576 bytes here, exactly
    // at the limit, and 1048577 on the next line.
    ASSERT_TRUE ((folder / "limit.preset").replaceWithText (juce::String::repeatedString ("x", static_cast<int> (limit))));
    ASSERT_TRUE ((folder / "over.preset").replaceWithText (juce::String::repeatedString ("x", static_cast<int> (limit) + 1)));
    ASSERT_EQ (::mkfifo ((folder / "fifo.preset").getFullPathName().toRawUTF8(), 0600), 0);
    // The outcome must follow the link's target, not the link itself: zero.preset is refused as a
    // device, link.preset is read.
    link (juce::File ("/dev/zero"), folder / "zero.preset");
    link (folder / "small.preset", folder / "link.preset");
    link (folder / "gone.preset", folder / "dangling.preset");
    (folder / "folder.preset").createDirectory();

    struct Case
    {
        const char* name;
        Outcome outcome;
        size_t size;
    };
    const Case cases[] = {
        { "small.preset", Outcome::read, 4 },
        { "link.preset", Outcome::read, 4 },
        { "limit.preset", Outcome::read, limit },
        { "over.preset", Outcome::tooLarge, 0 },
        { "fifo.preset", Outcome::notRegularFile, 0 }, // returns at once: no writer is waited for
        { "zero.preset", Outcome::notRegularFile, 0 },
        { "dangling.preset", Outcome::notRegularFile, 0 },
        { "missing.preset", Outcome::notRegularFile, 0 },
        { "folder.preset", Outcome::notRegularFile, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto read = quorl::readUntrustedFile (folder / c.name);
        EXPECT_EQ (read.outcome, c.outcome);
        EXPECT_EQ (read.data.getSize(), c.size);
        // A file over the limit is still a regular file, so over.preset must give true here
        // although none of its data comes back.
        EXPECT_EQ (quorl::isRegularFile (folder / c.name), c.outcome == Outcome::read || c.outcome == Outcome::tooLarge);
    }
}
