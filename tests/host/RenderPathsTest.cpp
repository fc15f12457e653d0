// ombrel-render with the paths shell users give it: FIFOs, devices and symlinks are written through,
// two names for one file are refused, a file the user may not write is left alone, a replaced file
// keeps its mode, and an interrupted run leaves nothing behind.

#include "support/RenderToolFixture.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace quorl::test;

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

bool isSymlink (const juce::File& file)
{
    struct stat info {};
    return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

class RenderPaths : public RenderToolTest
{
protected:
    void SetUp() override
    {
        writeWav (folder / "sine.wav", makeSine (2, 9000, 48000.0, 440.0, 0.5f), 48000.0);
        const auto run = render ({ "sine.wav", "-o", "reference.wav" });
        ASSERT_EQ (run.exitStatus, 0) << run.standardError;
        reference = bytesOf (folder / "reference.wav");
        ASSERT_GT (reference.getSize(), 44u);
    }

    juce::MemoryBlock reference; // the sine rendered into a new regular file
};

TEST_F (RenderPaths, FifoIsWrittenThroughAsAStream)
{
    const auto fifo = folder / "pipe.wav";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);

    // The test holds a write end of its own, so the reader's open never waits for the tool and its
    // read ends, whatever the tool did, once that end is closed after the run.
    const auto keeper = open (fifo.getFullPathName().toRawUTF8(), O_RDWR);
    ASSERT_GE (keeper, 0);
    juce::MemoryOutputStream received;
    std::thread reader ([&]
    {
        const auto fd = open (fifo.getFullPathName().toRawUTF8(), O_RDONLY);
        char buffer[65536];
        for (ssize_t got; (got = read (fd, buffer, sizeof (buffer))) > 0;)
            received.write (buffer, static_cast<size_t> (got));
        close (fd);
    });

    const auto run = render ({ "sine.wav", "-o", "pipe.wav" });
    close (keeper);
    reader.join();

    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    struct stat info {};
    ASSERT_EQ (lstat (fifo.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode)) << "the FIFO was replaced";

    // The same audio; a stream cannot go back, so its header's sizes say "until the end".
    ASSERT_EQ (received.getDataSize(), reference.getSize());
    const auto* bytes = static_cast<const unsigned char*> (received.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 40), 0xffffffffu);
    EXPECT_EQ (std::memcmp (bytes + 44, static_cast<const char*> (reference.getData()) + 44, reference.getSize() - 44), 0);
}

TEST_F (RenderPaths, DevStdoutWritesIntoStandardOutput)
{
    // Standard output is a file here, as with "> file"; /dev/stdout must write into it, not replace the
    // link. Reached through a link of the test's own, so a tool that replaced links would harm no more.
    ASSERT_TRUE (juce::File ("/dev/stdout").createSymbolicLink (folder / "stdout.wav", false));
    const auto captured = folder / "captured.wav";
    const auto run = runProgram (renderTool(), { "--bundle", builtBundle().getFullPathName(), "sine.wav", "-o", "stdout.wav" },
                                 folder.get(), { juce::File ("/dev/null"), false, captured });

    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE (isSymlink (folder / "stdout.wav"));
    EXPECT_EQ (bytesOf (captured), reference);
    EXPECT_TRUE (run.standardError.contains ("peak dBFS")) << "the summary moves to standard error: " << run.standardError;
}

TEST_F (RenderPaths, SymlinkWritesItsTarget)
{
    (folder / "old.wav").replaceWithText ("the old take");
    ASSERT_TRUE ((folder / "old.wav").createSymbolicLink (folder / "link.wav", false));
    ASSERT_EQ (symlink ("fresh.wav", (folder / "dangling.wav").getFullPathName().toRawUTF8()), 0);

    for (const auto& [link, target] : { std::pair { "link.wav", "old.wav" }, std::pair { "dangling.wav", "fresh.wav" } })
    {
        SCOPED_TRACE (link);
        const auto run = render ({ "sine.wav", "-o", link });
        EXPECT_EQ (run.exitStatus, 0) << run.standardError;
        EXPECT_TRUE (isSymlink (folder / link)) << "the link was replaced";
        EXPECT_EQ (bytesOf (folder / target), reference);
    }
}

TEST_F (RenderPaths, DotDotAfterALinkIsTakenFromWhereTheLinkLeads)
{
    // link -> elsewhere/deeper, so link/.. is elsewhere, not this folder.
    ASSERT_TRUE ((folder / "elsewhere/deeper").createDirectory());
    ASSERT_TRUE ((folder / "elsewhere/deeper").createSymbolicLink (folder / "link", false));
    (folder / "x.wav").replaceWithText ("a file the user never named");
    ASSERT_TRUE ((folder / "sine.wav").copyFileTo (folder / "elsewhere/in.wav"));
    (folder / "in.wav").replaceWithText ("not the input");

    const auto written = render ({ "sine.wav", "-o", "link/../x.wav" });
    EXPECT_EQ (written.exitStatus, 0) << written.standardError;
    EXPECT_EQ ((folder / "x.wav").loadFileAsString(), "a file the user never named");
    EXPECT_EQ (bytesOf (folder / "elsewhere/x.wav"), reference);

    const auto read = render ({ "link/../in.wav", "-o", "from-elsewhere.wav" });
    EXPECT_EQ (read.exitStatus, 0) << read.standardError;
    EXPECT_EQ (bytesOf (folder / "from-elsewhere.wav"), reference);
}

TEST_F (RenderPaths, AnotherUsersLinkInASharedStickyFolderIsNotFollowed)
{
    const auto* nobody = getpwnam ("nobody");
    if (geteuid() != 0 || nobody == nullptr)
        GTEST_SKIP() << "needs root and a \"nobody\" user to plant a link as another user";

    // A folder like the system's temporary one, and in it a link another user planted.
    const auto shared = folder / "shared";
    ASSERT_TRUE (shared.createDirectory());
    ASSERT_EQ (chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);
    (folder / "victim.wav").replaceWithText ("root's file");
    ASSERT_TRUE ((folder / "victim.wav").createSymbolicLink (folder / "shared/planted.wav", false));
    ASSERT_EQ (lchown ((folder / "shared/planted.wav").getFullPathName().toRawUTF8(), nobody->pw_uid, nobody->pw_gid), 0);

    const auto run = render ({ "sine.wav", "-o", "shared/planted.wav" });
    EXPECT_EQ (run.exitStatus, 1);
    EXPECT_EQ (run.standardError, "ombrel-render: " + (folder / "shared/planted.wav").getFullPathName()
                                      + ": a link another user left in a shared sticky folder; not followed\n");
    EXPECT_EQ ((folder / "victim.wav").loadFileAsString(), "root's file");

    // One's own link there is followed as before.
    ASSERT_EQ (lchown ((folder / "shared/planted.wav").getFullPathName().toRawUTF8(), 0, 0), 0);
    EXPECT_EQ (render ({ "sine.wav", "-o", "shared/planted.wav" }).exitStatus, 0);
    EXPECT_EQ (bytesOf (folder / "victim.wav"), reference);
}

TEST_F (RenderPaths, StandardOutputThatHoldsBytesIsWrittenFromWhereItStands)
{
    // What follows the bytes already there is the stream a pipe gets: sizes "until the end".
    auto stream = reference;
    for (const auto offset : { 4, 40 })
        std::memset (static_cast<char*> (stream.getData()) + offset, 0xff, 4);
    juce::MemoryBlock expected ("header\n", 7);
    expected.append (stream.getData(), stream.getSize());

    for (const auto* shell : { R"({ printf 'header\n'; "$0" "$@"; } > out.bin)", R"(printf 'header\n' > out.bin; "$0" "$@" >> out.bin)" })
    {
        SCOPED_TRACE (shell);
        const auto run = runProgram (juce::File ("/bin/sh"), { "-c", shell, renderTool().getFullPathName(), "--bundle",
                                                               builtBundle().getFullPathName(), "sine.wav", "-o", "-" },
                                     folder.get());
        EXPECT_EQ (run.exitStatus, 0) << run.standardError;
        EXPECT_EQ (bytesOf (folder / "out.bin"), expected);
    }
}

/** Every file and folder under `folder`, as its bytes relative to it: what readdir gives. */
std::set<std::string> namesUnder (const juce::File& folder)
{
    namespace fs = std::filesystem;
    const fs::path top = folder.getFullPathName().toStdString();
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator (top))
        names.insert (entry.path().lexically_relative (top).native());
    return names;
}

std::string contentsOf (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (file), {} };
}

TEST_F (RenderPaths, NamesInAnotherEncodingAreKeptAsTheirBytes)
{
    // "café" in Latin-1, as a user's older files are named, and a folder whose name is no text at all.
    // Messages show such a byte, and a control character, escaped.
    const auto here = folder.get().getFullPathName().toStdString() + "/";
    std::filesystem::copy_file (here + "sine.wav", here + "caf\xe9.wav");
    std::filesystem::create_directory (here + "takes\xff");

    struct Case
    {
        const char* label;
        std::vector<std::string> arguments;
        int exitStatus;
        const char* said;                 // in the summary or the message
        std::vector<std::string> audio;   // new files, each the reference render
        std::vector<std::string> others;  // new files besides
    };
    // In order: the state saved by the first is read by the third, in a batch, by each file's own render.
    const Case cases[] {
        { "output, plot and state named in Latin-1", { "sine.wav", "-o", "\xe9t\xe9.wav", "--plot", "caf\xe9.png", "--save-state", "caf\xe9.state" },
          0, "\\xe9t\\xe9.wav (24-bit WAV)", { "\xe9t\xe9.wav" }, { "caf\xe9.png", "caf\xe9.state" } },
        { "input named in Latin-1, rendered beside it", { "caf\xe9.wav" }, 0, "input     caf\\xe9.wav (WAV)", { "caf\xe9-ombrel.wav" }, {} },
        { "a batch into a folder named in no encoding", { "--state", "caf\xe9.state", "caf\xe9.wav", "sine.wav", "--output-dir", "takes\xff" },
          0, "\ncaf\\xe9.wav ", { "takes\xff/caf\xe9-ombrel.wav", "takes\xff/sine-ombrel.wav" }, {} },
        { "a missing input, a terminal's command in its name", { "takes\xff/gone\x1b[2J\xe9.wav", "-o", "out.wav" }, 1,
          "/takes\\xff/gone\\x1b[2J\\xe9.wav: no such file\n", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto before = namesUnder (folder.get());
        std::vector<std::string> arguments { "--bundle", builtBundle().getFullPathName().toStdString() };
        arguments.insert (arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run = runProgramWithBytes (renderTool(), arguments, folder.get());

        EXPECT_EQ (run.exitStatus, c.exitStatus) << run.standardError;
        EXPECT_TRUE ((run.standardOutput + run.standardError).contains (c.said)) << run.standardOutput << run.standardError;

        // Exactly these names, byte for byte, and no temporary file left beside them.
        auto expected = before;
        for (const auto* files : { &c.audio, &c.others })
            expected.insert (files->begin(), files->end());
        EXPECT_EQ (namesUnder (folder.get()), expected);

        for (const auto& name : c.audio)
            EXPECT_TRUE (contentsOf (here + name) == std::string (static_cast<const char*> (reference.getData()), reference.getSize())) << name;
        for (const auto& name : c.others)
            EXPECT_FALSE (contentsOf (here + name).empty()) << name;
    }
}

TEST_F (RenderPaths, TwoNamesForOneFileAreRefusedBeforeAnyWork)
{
    ASSERT_EQ (link ((folder / "sine.wav").getFullPathName().toRawUTF8(), (folder / "hard.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE ((folder / "sine.wav").createSymbolicLink (folder / "alias.wav", false));
    const auto input = bytesOf (folder / "sine.wav");

    struct Case
    {
        const char* label;
        juce::StringArray arguments;
        bool inputFromStandardInput;
        juce::File standardOutput {}; // collected when not given
    };
    const Case cases[] {
        { "output is the input", { "sine.wav", "-o", "sine.wav" }, false },
        { "spelled another way", { "sine.wav", "-o", "./sine.wav" }, false },
        { "a hard link", { "sine.wav", "-o", "hard.wav" }, false },
        { "a symlink", { "sine.wav", "-o", "alias.wav" }, false },
        { "saved state on the input", { "sine.wav", "-o", "new.wav", "--save-state", "sine.wav" }, false },
        { "output and plot, both new", { "sine.wav", "-o", "new.wav", "--plot", "new.wav" }, false },
        { "plot and saved state", { "sine.wav", "-o", "new.wav", "--plot", "x.png", "--save-state", "./x.png" }, false },
        { "standard input is the output", { "-", "-o", "hard.wav" }, true },
        { "audio and plot both to standard output", { "sine.wav", "-o", "-", "--plot", "-" }, false, juce::File ("/dev/null") },
    };

    const auto before = folder.listContents();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::StringArray arguments { "--bundle", builtBundle().getFullPathName() };
        arguments.addArray (c.arguments);
        const auto run = runProgram (renderTool(), arguments, folder.get(),
                                     { c.inputFromStandardInput ? folder / "sine.wav" : juce::File ("/dev/null"), false, c.standardOutput });

        EXPECT_EQ (run.exitStatus, 2) << run.standardError;
        EXPECT_TRUE (run.standardError.contains ("are the same file")) << run.standardError;
        EXPECT_EQ (folder.listContents(), before);
        EXPECT_EQ (bytesOf (folder / "sine.wav"), input);
    }
}

/** Runs the tool as a user who is not root, so file permissions apply: as "nobody" through setpriv
    when the tests run as root, else as the user running them. */
class RenderAsOrdinaryUser : public RenderPaths
{
protected:
    void SetUp() override
    {
        RenderPaths::SetUp();
        work = folder / "work";
        work.createDirectory();

        if (geteuid() != 0)
            return;

        const auto* nobody = getpwnam ("nobody");
        if (nobody == nullptr || ! juce::File ("/usr/bin/setpriv").existsAsFile())
            GTEST_SKIP() << "running as root with no \"nobody\" user or no setpriv: permissions cannot be tried";

        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        ASSERT_EQ (chown (work.getFullPathName().toRawUTF8(), uid, gid), 0);

        // The build folder may sit where that user cannot go: copies they can reach, whatever the umask.
        namespace fs = std::filesystem;
        const fs::path bin = (folder / "bin").getFullPathName().toStdString();
        fs::create_directory (bin);
        fs::copy (renderTool().getFullPathName().toStdString(), bin / "ombrel-render");
        fs::copy (builtBundle().getFullPathName().toStdString(), bin / builtBundle().getFileName().toStdString(), fs::copy_options::recursive);
        const auto readable = fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
        fs::permissions (folder.get().getFullPathName().toStdString(), readable, fs::perm_options::add);
        fs::permissions (bin, readable, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator (bin))
            fs::permissions (entry.path(), readable, fs::perm_options::add);
        tool = folder / "bin/ombrel-render";
        bundle = (folder / "bin").getChildFile (builtBundle().getFileName());
    }

    ProgramRun renderAsUser (const juce::StringArray& arguments)
    {
        juce::StringArray all { "--bundle", bundle.getFullPathName() };
        all.addArray (arguments);
        if (uid < 0)
            return runProgram (tool, all, work);

        juce::StringArray asNobody { "--reuid=" + juce::String (uid), "--regid=" + juce::String (gid), "--clear-groups", "--",
                                     "/usr/bin/env", "HOME=" + work.getFullPathName(), tool.getFullPathName() };
        asNobody.addArray (all);
        return runProgram (juce::File ("/usr/bin/setpriv"), asNobody, work);
    }

    void own (const juce::File& file, mode_t mode) const
    {
        ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), mode), 0);
        if (uid >= 0)
        {
            ASSERT_EQ (chown (file.getFullPathName().toRawUTF8(), static_cast<uid_t> (uid), gid), 0);
        }
    }

    juce::File work, tool { renderTool() }, bundle { builtBundle() };
    int uid = -1;
    gid_t gid = 0;
};

TEST_F (RenderAsOrdinaryUser, ReadOnlyOutputIsRefusedAndReplacedFilesKeepTheirMode)
{
    ASSERT_TRUE ((folder / "sine.wav").copyFileTo (work.getChildFile ("sine.wav")));
    own (work.getChildFile ("sine.wav"), 0644);
    (work.getChildFile ("locked.wav")).replaceWithText ("keep me");
    own (work.getChildFile ("locked.wav"), 0444);
    (work.getChildFile ("private.wav")).replaceWithText ("an older take");
    own (work.getChildFile ("private.wav"), 0640);

    const auto refused = renderAsUser ({ "sine.wav", "-o", "locked.wav" });
    EXPECT_EQ (refused.exitStatus, 1) << refused.standardError;
    EXPECT_TRUE (refused.standardError.startsWith ("ombrel-render: " + (work.getChildFile ("locked.wav")).getFullPathName() + ": cannot be written"))
        << refused.standardError;
    EXPECT_EQ ((work.getChildFile ("locked.wav")).loadFileAsString(), "keep me");

    const auto replaced = renderAsUser ({ "sine.wav", "-o", "private.wav" });
    EXPECT_EQ (replaced.exitStatus, 0) << replaced.standardError;
    EXPECT_EQ (bytesOf (work.getChildFile ("private.wav")), reference);
    struct stat info {};
    ASSERT_EQ (stat ((work.getChildFile ("private.wav")).getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u);

    EXPECT_TRUE (work.findChildFiles (juce::File::findFiles, false, ".*").isEmpty()) << "temporary files left";
}

// The render is written beside the output and takes its place once it succeeded: a file the user
// may write in a folder they may not write is refused with that reason, not blamed itself.
TEST_F (RenderAsOrdinaryUser, AWritableOutputInAFolderTheUserCannotWriteSaysTheFolderMustBeWritable)
{
    const auto shared = work.getChildFile ("shared");
    ASSERT_TRUE (shared.createDirectory());
    ASSERT_TRUE ((folder / "sine.wav").copyFileTo (shared.getChildFile ("sine.wav")));
    own (shared.getChildFile ("sine.wav"), 0644);
    shared.getChildFile ("take.wav").replaceWithText ("an older take");
    own (shared.getChildFile ("take.wav"), 0666);
    own (shared, 0555);

    const auto run = renderAsUser ({ "shared/sine.wav", "-o", "shared/take.wav" });
    ASSERT_TRUE (chmod (shared.getFullPathName().toRawUTF8(), 0755) == 0);
    EXPECT_EQ (run.exitStatus, 1);
    EXPECT_TRUE (run.standardError.contains ("the folder " + shared.getFullPathName() + " must let this user make files")) << run.standardError;
    EXPECT_EQ (shared.getChildFile ("take.wav").loadFileAsString(), "an older take");
}

TEST_F (RenderAsOrdinaryUser, InputBehindAFolderWithoutSearchPermissionSaysSo)
{
    const auto locked = work.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE ((folder / "sine.wav").copyFileTo (locked.getChildFile ("sine.wav")));
    own (locked, 0600);

    const auto run = renderAsUser ({ "locked/sine.wav", "-o", "out.wav" });
    EXPECT_EQ (run.exitStatus, 1);
    EXPECT_EQ (run.standardError, "ombrel-render: " + locked.getChildFile ("sine.wav").getFullPathName() + ": cannot be read (Permission denied)\n");
}

TEST_F (RenderPaths, InterruptedRunRemovesItsTemporaryFilesAndDiesOfTheSignal)
{
    // Standard input that never ends keeps the render going until the signal arrives.
    const auto stream = wavBytes (makeSine (2, 480000, 48000.0, 440.0, 0.5f), 48000.0);
    const auto before = folder.listContents();

    for (const auto signalNumber : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signalNumber);
        RunningProgram run (renderTool(), { "--bundle", builtBundle().getFullPathName(), "-", "-o", "out.wav", "--plot", "out.png" },
                            folder.get(), { {}, true, {} });
        ASSERT_EQ (write (run.input(), stream.getData(), 32768), 32768);

        // Both outputs are open, under hidden names, before the render starts.
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (folder.listContents().size() < before.size() + 2 && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (10);
        ASSERT_EQ (folder.listContents().size(), before.size() + 2) << folder.listContents().joinIntoString (", ");

        kill (run.processId(), signalNumber);
        const auto ended = run.finish();
        EXPECT_EQ (ended.signal, signalNumber) << "a shell loop around the tool stops only if it dies of the signal; exit status "
                                               << ended.exitStatus << ", " << ended.standardError;
        EXPECT_EQ (folder.listContents(), before);
    }
}

/** Writes `bytes` from `offset` on into the program's standard input, for as long as it reads: a
    program that has gone ends the writing, not the test. */
void feed (RunningProgram& run, const juce::MemoryBlock& bytes, size_t offset)
{
    const auto previous = signal (SIGPIPE, SIG_IGN);
    for (auto at = offset; at < bytes.getSize();)
    {
        const auto written = write (run.input(), static_cast<const char*> (bytes.getData()) + at, bytes.getSize() - at);
        if (written <= 0)
            break;
        at += static_cast<size_t> (written);
    }
    signal (SIGPIPE, previous);
}

TEST_F (RenderPaths, HangupIgnoredByNohupStaysIgnored)
{
    const auto stream = wavBytes (makeSine (2, 48000, 48000.0, 440.0, 0.5f), 48000.0);
    RunningProgram run (juce::File ("/usr/bin/nohup"), { renderTool().getFullPathName(), "--bundle", builtBundle().getFullPathName(),
                                                         "-", "-o", "out.wav" },
                        folder.get(), { {}, true, {} });
    ASSERT_EQ (write (run.input(), stream.getData(), 32768), 32768);

    // The output is open under its hidden name once the tool is set up, its signal handling included.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (folder.get().findChildFiles (juce::File::findFiles, false, ".out.wav.*").isEmpty() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (10);

    kill (run.processId(), SIGHUP);
    feed (run, stream, 32768);
    run.closeInput();
    const auto ended = run.finish();

    EXPECT_EQ (ended.exitStatus, 0) << "signal " << ended.signal << ", " << ended.standardError;
    EXPECT_EQ (readWav (folder / "out.wav").samples.getNumSamples(), 48000);
}

TEST_F (RenderPaths, ClosedPipeEndsTheRunQuietlyWithNothingLeft)
{
    // Like "| head -c 44": a reader that takes the header and goes away.
    const auto fifo = folder / "head.fifo";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    const auto reader = open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE (reader, 0);
    const auto before = folder.listContents();

    const auto stream = wavBytes (makeSine (2, 96000, 48000.0, 440.0, 0.5f), 48000.0);
    RunningProgram run (renderTool(), { "--bundle", builtBundle().getFullPathName(), "-", "-o", "-", "--plot", "plot.png" },
                        folder.get(), { {}, true, fifo });
    // The header read, the output's own header comes out before any audio is rendered.
    ASSERT_EQ (write (run.input(), stream.getData(), 4096), 4096);
    ASSERT_EQ (fcntl (reader, F_SETFL, 0), 0);
    char header[44];
    size_t got = 0;
    for (ssize_t n; got < sizeof (header) && (n = read (reader, header + got, sizeof (header) - got)) > 0;)
        got += static_cast<size_t> (n);
    ASSERT_EQ (got, sizeof (header));
    close (reader);

    // Enough audio for a piece to be rendered and written into the closed pipe.
    feed (run, stream, 4096);
    run.closeInput();
    const auto ended = run.finish();

    EXPECT_EQ (ended.signal, SIGPIPE) << "exit status " << ended.exitStatus;
    EXPECT_EQ (ended.standardError, "");
    EXPECT_EQ (folder.listContents(), before) << "a temporary file was left";
}
} // namespace

namespace
{
/** The tool run by a shell that first applies `redirection` (such as ">&-"), ended after a minute
    if it hangs. */
ProgramRun renderRedirected (const ScratchFolder& folder, const juce::String& redirection, const juce::StringArray& arguments)
{
    juce::StringArray all { "-c", "exec timeout 60 \"$0\" \"$@\" " + redirection, renderTool().getFullPathName(), "--bundle",
                            builtBundle().getFullPathName() };
    all.addArray (arguments);
    return runProgram (juce::File ("/bin/sh"), all, folder.get());
}
} // namespace

// Started with a standard stream closed, the tool must not take the freed number for a file of its
// own, and must say so where it needs that stream, as coreutils do.
TEST_F (RenderPaths, ClosedStandardStreamsAreErrorsWhereTheToolNeedsThem)
{
    struct Case
    {
        const char* redirection;
        juce::StringArray arguments;
        const char* error; // nullptr: the run succeeds
    };
    const Case cases[] {
        { ">&-", { "-q", "sine.wav", "-o", "-" }, "standard output: Bad file descriptor" },
        { "<&-", { "-q", "-", "-o", "from-nothing.wav" }, "standard input: Bad file descriptor" },
        { ">&-", { "--list-parameters" }, "standard output: Bad file descriptor" },
        { ">&-", { "sine.wav", "-o", "summary-nowhere.wav" }, "standard output: Bad file descriptor" },
        { ">&-", { "-q", "sine.wav", "-o", "quiet.wav" }, nullptr },
        { "<&-", { "-q", "sine.wav", "-o", "no-input-needed.wav" }, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.redirection + (" " + c.arguments.joinIntoString (" ")));
        const auto run = renderRedirected (folder, c.redirection, c.arguments);
        if (c.error == nullptr)
        {
            EXPECT_EQ (run.exitStatus, 0) << run.standardError;
            EXPECT_EQ (bytesOf (folder / c.arguments[3]), reference);
        }
        else
        {
            EXPECT_EQ (run.exitStatus, 1) << "124 is a hang; " << run.standardError;
            EXPECT_TRUE (run.standardError.contains (c.error)) << run.standardError;
        }
    }
    EXPECT_FALSE ((folder / "from-nothing.wav").exists());
}

TEST_F (RenderPaths, ALoopOfLinksAsTheOutputIsRefusedAndLeftAsItWas)
{
    ASSERT_EQ (symlink ("self", (folder / "self").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("there", (folder / "here").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("here", (folder / "there").getFullPathName().toRawUTF8()), 0);
    const auto before = folder.listContents();

    for (const auto* output : { "self", "here" })
    {
        SCOPED_TRACE (output);
        const auto run = render ({ "-q", "sine.wav", "-o", output });
        EXPECT_EQ (run.exitStatus, 1);
        EXPECT_TRUE (run.standardError.contains ("Too many levels of symbolic links")) << run.standardError;
    }
    EXPECT_EQ (folder.listContents(), before);
    for (const auto* link : { "self", "here", "there" })
        EXPECT_TRUE (isSymlink (folder / link)) << link;
}

// A file system takes names of up to 255 bytes; the tool's hidden name while it writes must not
// take that room from the user's.
TEST_F (RenderPaths, TheLongestNamesTheFileSystemTakesAreWritten)
{
    const auto longest = std::string (251, 'a') + ".wav";
    auto run = render ({ "-q", "sine.wav", "-o", juce::String (longest) });
    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_EQ (bytesOf (folder / juce::String (longest)), reference);

    // In a batch, the output's name adds "-ombrel".
    const auto input = std::string (244, 'b') + ".wav";
    ASSERT_TRUE ((folder / "sine.wav").copyFileTo (folder / juce::String (input)));
    run = render ({ "-q", "--output-dir", ".", juce::String (input), "sine.wav" });
    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_EQ (bytesOf (folder / juce::String (std::string (244, 'b') + "-ombrel.wav")), reference);
}

/** The batch's workers now running: processes whose command line holds "--batch-row" and `parent`. */
std::vector<pid_t> batchWorkersOf (pid_t parent)
{
    std::vector<pid_t> workers;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of ("0123456789") != std::string::npos)
            continue;
        std::ifstream file (entry.path() / "cmdline", std::ios::binary);
        std::string words ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        if (words.find (std::string ("--batch-row") + '\0' + std::to_string (parent) + '\0') != std::string::npos)
            workers.push_back (static_cast<pid_t> (std::stol (name)));
    }
    return workers;
}

TEST_F (RenderPaths, BatchWorkersEndWithAKilledBatchAndLeaveNothing)
{
    // Long enough that the workers are still rendering when the batch is killed.
    const auto twoMinutes = makeSine (2, 48000 * 120, 48000.0, 440.0, 0.5f);
    writeWav (folder / "a.wav", twoMinutes, 48000.0);
    writeWav (folder / "b.wav", twoMinutes, 48000.0);
    ASSERT_TRUE ((folder / "out").createDirectory());

    RunningProgram batch (renderTool(), { "--bundle", builtBundle().getFullPathName(), "-j2", "--output-dir", "out", "a.wav", "b.wav" },
                          folder.get());
    // Both workers are writing, under hidden names, when the batch is killed.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while ((folder / "out").findChildFiles (juce::File::findFiles, false, ".*").size() < 2 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (10);
    ASSERT_EQ ((folder / "out").findChildFiles (juce::File::findFiles, false, ".*").size(), 2);
    ASSERT_EQ (batchWorkersOf (batch.processId()).size(), 2u);

    const auto parent = batch.processId();
    kill (parent, SIGKILL);
    batch.finish();

    // The workers go when their batch goes; left running, they would finish and put both files there.
    const auto gone = juce::Time::getMillisecondCounter() + 20000;
    while (! batchWorkersOf (parent).empty() && juce::Time::getMillisecondCounter() < gone)
        juce::Thread::sleep (10);
    EXPECT_TRUE (batchWorkersOf (parent).empty());
    EXPECT_EQ ((folder / "out").getNumberOfChildFiles (juce::File::findFiles), 0) << "nothing left behind";
}

// Two names for one input are read twice and rendered to two outputs; only an output that is an
// input or another output is a conflict.
TEST_F (RenderPaths, HardLinkedInputsAreTwoFilesOfABatch)
{
    ASSERT_EQ (link ((folder / "sine.wav").getFullPathName().toRawUTF8(), (folder / "hard.wav").getFullPathName().toRawUTF8()), 0);
    const auto run = render ({ "-q", "sine.wav", "hard.wav", "--output-dir", "." });
    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_EQ (bytesOf (folder / "sine-ombrel.wav"), reference);
    EXPECT_EQ (bytesOf (folder / "hard-ombrel.wav"), reference);
}

// As unzip -d does: a folder to render into is made when the one it would be in is there.
TEST_F (RenderPaths, TheOutputFolderIsMadeWhereItsParentIsThere)
{
    auto run = render ({ "-q", "sine.wav", "--output-dir", "mixed/" });
    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_EQ (bytesOf (folder / "mixed/sine-ombrel.wav"), reference);

    const auto before = folder.listContents();
    const std::pair<const char*, const char*> refused[] { { "missing/deeper", "no such folder to render into, nor one to make it in" },
                                                          { "sine.wav", "is not a folder to render into" } };
    for (const auto& [outputFolder, message] : refused)
    {
        SCOPED_TRACE (outputFolder);
        run = render ({ "-q", "sine.wav", "reference.wav", "--output-dir", outputFolder });
        EXPECT_EQ (run.exitStatus, 1);
        EXPECT_TRUE (run.standardError.contains (message)) << run.standardError;
    }
    EXPECT_EQ (folder.listContents(), before);
}
