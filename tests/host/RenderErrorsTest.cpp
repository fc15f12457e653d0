// Every way an ombrel-render run can fail: one line on standard error naming the file and the reason,
// a non-zero exit status, and no output left behind.

#include "support/RenderToolFixture.h"

#include <support/NestedDocument.h>

#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
using namespace quorl::test;

// Runs the render tool as a separate process against a scratch folder of deliberately bad files
// and checks how it fails. The fixture builds that folder afresh before each test; the large test
// then walks a table of command lines, comparing exit status, both output streams and the folder's
// listing after each run. Two further tests cover a truncated WAV that is rendered on request, and
// writes that fail part way. Arguments are mostly relative paths, because the tool is started
// inside the scratch folder, while its messages are expected to give full paths.
struct ErrorCase
{
    const char* label;
    juce::StringArray arguments;
    // The table uses 2 for a request that its options or their combination rule out, and 1 for a
    // file, folder or bundle that turns out to be unusable.
    int exitStatus;
    const char* namedFile; // relative to the scratch folder; null when the message names no file
    // Fragments that must each appear somewhere in the message; their order is not checked.
    juce::StringArray reasons;
    const char* standardInput = "/dev/null"; // relative to the scratch folder unless absolute
};

/** A WAV whose header declares `rate`, whatever the audio. */
void writeWavDeclaring (const juce::File& file, juce::uint32 rate)
{
    // Starts from a valid file and then patches the header, so the declared rate is the one thing
    // wrong with it.
    writeWav (file, makeSine (1, 4800, 48000.0, 440.0, 0.5f), 48000.0);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    auto* data = static_cast<char*> (bytes.getData());
    const std::string format { "fmt " };
    // The rate sits 12 bytes after the start of the "fmt " tag: 4 for the tag, 4 for the chunk
    // size, 2 for the format code and 2 for the channel count. The tag has to be in the file, or
    // the offset would count from the end of the data.
    auto* rateField = std::search (data, data + bytes.getSize(), format.begin(), format.end()) + 12;
    // WAV stores numbers with the lowest byte first. 4,000,000,000 is 0xEE6B2800 and goes in as 00
    // 28 6B EE. It is beyond a signed 32-bit integer, hence the unsigned parameter.
    for (int byte = 0; byte < 4; ++byte)
        rateField[byte] = static_cast<char> ((rate >> (8 * byte)) & 0xff);
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

// Leaves a socket file at the given path: bind creates it and closing the descriptor does not
// remove it. The whole path has to fit in sun_path, 108 bytes on Linux, because copyToUTF8 cuts a
// longer one short.
void makeSocket (const juce::File& file)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    file.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
    const auto fd = socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ (bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0) << file.getFullPathName();
    close (fd);
}

// Fills the scratch folder with every input that the tests below name. A new case can use these
// files as they are, but a file added in SetUp exists for all the tests.
class RenderErrors : public RenderToolTest
{
protected:
    /** The plug-in's bare state block around `xml`, without its closing zero byte. */
    void writeStateBlock (const char* name, const juce::String& xml) const
    {
        // The layout is the four characters "VC2!", a 32-bit length with its lowest byte first,
        // then the XML as UTF-8.
        juce::MemoryOutputStream block;
        block.write ("VC2!", 4);
        // Counts bytes, not characters, and leaves out a terminator. The looping document below is
        // 64 bytes long, so its whole block takes 72.
        block.writeInt (static_cast<int> (xml.getNumBytesAsUTF8()));
        block << xml;
        (folder / name).replaceWithData (block.getData(), block.getDataSize());
    }

    // GoogleTest calls this before each test, so no test sees what another one left. Several files
    // exist both as a bare preset and inside a state block, because the tool is expected to word
    // its refusal differently for the two. The oversized preset holds 1,048,576 spaces and 25
    // bytes of tags, which puts it just above 1 MiB.
    void SetUp() override
    {
        writeWav (folder / "sine.wav", makeSine (2, 4800, 48000.0, 440.0, 0.5f), 48000.0);
        writeWav (folder / "six.wav", makeSine (6, 4800, 48000.0, 440.0, 0.5f), 48000.0);
        (folder / "notes.txt").replaceWithText ("not audio at all\n");
        (folder / "junk.state").replaceWithText ("neither a state block nor XML\n");
        // The framework's XML parser never returns on an instruction followed by text inside an element.
        const juce::String looping { "<PARAMETERS><?pi?>0.5<PARAM id=\"tone\" value=\"0.1\"/></PARAMETERS>" };
        (folder / "looping.preset").replaceWithText (looping);
        // The same text inside a valid header and length, so that only the XML can be the reason
        // for the refusal.
        writeStateBlock ("looping.state", looping);
        (folder / "nested.preset").replaceWithText (nestedDocument (30000));
        writeStateBlock ("nested.state", nestedDocument (30000));
        (folder / "huge.preset").replaceWithText ("<PARAMETERS>" + juce::String::repeatedString (" ", 1 << 20) + "</PARAMETERS>");
        ::mkfifo ((folder / "fifo.state").getFullPathName().toRawUTF8(), 0600);
        // Only the link is created in the scratch folder. Its name looks like an ordinary state
        // file, so the tool has to look at what the link leads to.
        juce::File ("/dev/zero").createSymbolicLink (folder / "zero.state", false);
        ::mkfifo ((folder / "pipe.aiff").getFullPathName().toRawUTF8(), 0600);
        // A data chunk cut short: the header promises more audio than the file holds.
        juce::MemoryBlock whole;
        (folder / "sine.wav").loadFileAsData (whole);
        (folder / "cut.wav").replaceWithData (whole.getData(), whole.getSize() - 1000);
        (folder / "folder").createDirectory();
        (folder / "empty.vst3").createDirectory();
        (folder / "broken.vst3/Contents/x86_64-linux/broken.so").create();
        (folder / "broken.vst3/Contents/x86_64-linux/broken.so").replaceWithText ("not a shared object");

        // The other containers cut short the same way; the framework's readers pad them with silence.
        juce::FlacAudioFormat flac;
        juce::AiffAudioFormat aiff;
        juce::OggVorbisAudioFormat ogg;
        // One second of stereo, ten times the length of sine.wav, from which all three compressed
        // or AIFF files are made.
        const auto second = makeSine (2, 48000, 48000.0, 440.0, 0.5f);
        // The casts to the common base give the three tuples one type, which the braced list
        // needs. The formats are locals declared above, so the pointers stay valid for the whole
        // loop.
        for (const auto& [format, complete, cut, bits] : { std::tuple { static_cast<juce::AudioFormat*> (&flac), "whole.flac", "cut.flac", 24 },
                                                        std::tuple { static_cast<juce::AudioFormat*> (&aiff), "whole.aiff", "cut.aiff", 24 },
                                                        std::tuple { static_cast<juce::AudioFormat*> (&ogg), "whole.ogg", "cut.ogg", 16 } })
        {
            // The complete files stay in the folder too: whole.flac is later fed to the tool
            // through standard input.
            writeAudio (*format, folder / complete, second, 48000.0, bits, format == &ogg ? 5 : 0);
            writeFirstHalf (folder / complete, folder / cut);
        }

        // One rate above the accepted 8000 to 768000 Hz and one below it, so both ends of the
        // check are reached.
        writeWavDeclaring (folder / "fast.wav", 4000000000u);
        writeWavDeclaring (folder / "slow.wav", 1);
        // Named like a WAV, so the extension alone gives no reason to refuse it.
        makeSocket (folder / "socket.wav");

        // State files with nothing for this plug-in: another plug-in's ids, or a host state whose
        // plug-in part is not base64.
        (folder / "other.preset").replaceWithText (R"(<PARAMETERS><PARAM id="cutoff" value="0.5"/><PARAM id="drive" value="1"/></PARAMETERS>)");
        // Well-formed in both wrapper and XML, so it gets past the damage checks and fails only
        // because its parameter id is unknown.
        writeStateBlock ("other.state", R"(<SYNTH><PARAM id="resonance" value="0.2"/></SYNTH>)");
        writeStateBlock ("garbled.state", "<VST3PluginState><IComponent>%%% not base64 %%%</IComponent></VST3PluginState>");

        // Two inputs of one name in different folders: both would render to one output name.
        for (const auto* take : { "a/take.wav", "b/take.wav" })
        {
            (folder / take).getParentDirectory().createDirectory();
            writeWav (folder / take, makeSine (1, 4800, 48000.0, 440.0, 0.5f), 48000.0);
        }
    }
};

// All the cases share one folder and one listing. A case must therefore leave the folder as it
// found it, or the cases after it fail as well.
TEST_F (RenderErrors, SayWhatFailedAndLeaveNothingBehind)
{
    // An unknown id lists every id with its range, as the plug-in reports them.
    const juce::StringArray unknownIdReasons { "unknown parameter id \"drive\"", "intensity 0..1", "tone -1..1",
                                               "outputTrim -18..12", "oversamplingMode 0..2", "sequencerLength 4..32",
                                               "step0..step31 0..1" };
    // Far more digits than any number type holds. The tool has to answer with its usual range or
    // syntax message, not crash or accept a wrapped value.
    const auto longNumber = juce::String::repeatedString ("1", 30000);
    // Each row gives a label, the arguments, the exit status, the file the message must name, the
    // expected fragments and, if needed, a file for standard input. A null file name means that
    // the message goes straight from the program's name to the reason. Rows that name their own
    // bundle rely on it overriding the built one.
    const ErrorCase cases[] {
        { "missing input", { "missing.wav", "-o", "out.wav" }, 1, "missing.wav", { "no such file" } },
        { "input is a folder", { "folder", "-o", "out.wav" }, 1, "folder", { "is a folder" } },
        { "input is not audio", { "notes.txt", "-o", "out.wav" }, 1, "notes.txt", { "not an audio file" } },
        { "input cut short", { "cut.wav", "-o", "out.wav" }, 1, "cut.wav", { "the audio data is damaged or cut short" } },
        // Checked whole before a byte goes out: what a pipe has been given cannot be taken back.
        { "input cut short, to standard output", { "cut.wav", "-o", "-" }, 1, "cut.wav", { "the audio data is damaged or cut short" } },
        { "unknown output format", { "sine.wav", "-o", "out.mp3" }, 2, "out.mp3", { "unknown output format .mp3; known: .wav, .flac, .aif, .aiff" } },
        { "float in FLAC", { "sine.wav", "-o", "out.flac", "--bits", "32f" }, 2, "out.flac", { "FLAC holds 16 or 24 bits" } },
        { "AIFF into a FIFO", { "sine.wav", "-o", "pipe.aiff" }, 2, "pipe.aiff", { "AIFF needs a file it can go back in" } },
        { "depth unknown", { "sine.wav", "-o", "out.wav", "--bits", "20" }, 2, nullptr, { "--bits 20: expected 16, 24 or 32f" } },
        { "six channels", { "six.wav", "-o", "out.wav" }, 1, "six.wav", { "has 6 channels; the plug-in takes mono or stereo" } },
        { "output folder missing", { "sine.wav", "-o", "nowhere/out.wav" }, 1, "nowhere/out.wav", { "does not exist" } },
        { "output is a folder", { "sine.wav", "-o", "folder" }, 1, "folder", { "is a folder" } },
        { "plot folder missing", { "sine.wav", "-o", "out.wav", "--plot", "nowhere/plot.png" }, 1, "nowhere/plot.png", { "does not exist" } },
        { "saved state folder missing", { "sine.wav", "-o", "out.wav", "--save-state", "nowhere/s.state" }, 1, "nowhere/s.state", { "does not exist" } },
        { "no bundle there", { "sine.wav", "-o", "out.wav", "--bundle", "nowhere.vst3" }, 1, "nowhere.vst3", { "no such bundle" } },
        { "bundle without module", { "sine.wav", "-o", "out.wav", "--bundle", "empty.vst3" }, 1, "empty.vst3", { "the bundle has no", "binary" } },
        { "module does not load", { "sine.wav", "-o", "out.wav", "--bundle", "broken.vst3" }, 1, "broken.vst3", { "does not load" } },
        { "state file missing", { "sine.wav", "-o", "out.wav", "--state", "gone.state" }, 1, "gone.state", { "no such file" } },
        { "state file unreadable as state", { "sine.wav", "-o", "out.wav", "--state", "junk.state" }, 1, "junk.state", { "neither a saved state nor a preset file" } },
        { "preset the parser would loop on", { "sine.wav", "-o", "out.wav", "--state", "looping.preset" }, 1, "looping.preset", { "neither a saved state nor a preset file" } },
        { "state block the parser would loop on", { "sine.wav", "-o", "out.wav", "--state", "looping.state" }, 1, "looping.state", { "a damaged state block" } },
        // The framework's parser would overflow the stack on these; a FIFO blocks, /dev/zero never ends.
        { "preset nested 30,000 deep", { "sine.wav", "-o", "out.wav", "--state", "nested.preset" }, 1, "nested.preset", { "neither a saved state nor a preset file" } },
        { "state block nested 30,000 deep", { "sine.wav", "-o", "out.wav", "--state", "nested.state" }, 1, "nested.state", { "a damaged state block" } },
        { "state file over 1 MiB", { "sine.wav", "-o", "out.wav", "--state", "huge.preset" }, 1, "huge.preset", { "is too large" } },
        { "state file is a FIFO", { "sine.wav", "-o", "out.wav", "--state", "fifo.state" }, 1, "fifo.state", { "is not a regular file" } },
        { "state file links to a device", { "sine.wav", "-o", "out.wav", "--state", "zero.state" }, 1, "zero.state", { "is not a regular file" } },
        { "unknown parameter", { "sine.wav", "-o", "out.wav", "--set", "drive=0.5" }, 2, nullptr, unknownIdReasons },
        { "value above range", { "sine.wav", "-o", "out.wav", "--set", "outputTrim=13" }, 2, nullptr, { "outputTrim=13 is outside -18..12", "intensity 0..1" } },
        { "value below range", { "sine.wav", "-o", "out.wav", "--set", "sequencerLength=3" }, 2, nullptr, { "sequencerLength=3 is outside 4..32" } },
        { "a fraction for a choice", { "sine.wav", "-o", "out.wav", "--set", "oversamplingMode=1.5" }, 2, nullptr, { "oversamplingMode=1.5 is not one of 0, 1, 2" } },
        { "a fraction for a switch", { "sine.wav", "-o", "out.wav", "--set", "step3=0.5" }, 2, nullptr, { "step3=0.5 is not one of 0, 1" } },
        { "a fraction for a count", { "sine.wav", "-o", "out.wav", "--set", "sequencerLength=7.5" }, 2, nullptr, { "sequencerLength=7.5 is not a whole number from 4 to 32" } },
        { "value not a number", { "sine.wav", "-o", "out.wav", "--set", "tone=dark" }, 2, nullptr, { "expected id=number" } },
        { "pattern too short", { "sine.wav", "-o", "out.wav", "--pattern", "101" }, 2, nullptr, { "4 to 32 steps" } },
        { "pattern too long", { "sine.wav", "-o", "out.wav", "--pattern", juce::String::repeatedString ("10", 17) }, 2, nullptr, { "4 to 32 steps" } },
        { "pattern not binary", { "sine.wav", "-o", "out.wav", "--pattern", "10x1" }, 2, nullptr, { "4 to 32 steps of 0 and 1" } },
        { "unknown preset", { "sine.wav", "-o", "out.wav", "--preset", "Loudness War" }, 2, nullptr, { "no such factory preset", "\"Tape Kiss\"" } },
        { "a preset file given as a factory preset", { "sine.wav", "-o", "out.wav", "--preset", "mine.preset" }, 2, nullptr,
          { "no such factory preset", "a preset file is read with --state FILE" } },
        { "an ambiguous abbreviation", { "sine.wav", "--out", "out.wav" }, 2, nullptr, { "option --out is ambiguous; possibilities: --output --output-dir" } },
        { "no input", { "-o", "out.wav" }, 2, nullptr, { "no input" } },
        { "batch into a file", { "sine.wav", "six.wav", "-o", "out.wav" }, 2, nullptr, { "several inputs need an existing folder" } },
        { "batch with a plot", { "sine.wav", "six.wav", "--output-dir", "folder", "--plot", "p.png" }, 2, nullptr, { "--plot is for one file at a time" } },
        { "FLAC cut short", { "cut.flac", "-o", "out.wav" }, 1, "cut.flac", { "the audio data is damaged or cut short" } },
        { "AIFF cut short", { "cut.aiff", "-o", "out.wav" }, 1, "cut.aiff", { "the audio data is damaged or cut short" } },
        { "Ogg cut short", { "cut.ogg", "-o", "out.wav" }, 1, "cut.ogg", { "the audio data is damaged or cut short" } },
        { "tempo of 30,000 digits", { "sine.wav", "-o", "out.wav", "--tempo", longNumber }, 2, nullptr, { "expected a number from 20 to 999" } },
        { "value of 30,000 digits", { "sine.wav", "-o", "out.wav", "--set", "tone=" + longNumber }, 2, nullptr, { "expected id=number" } },
        { "jobs of 30,000 digits", { "sine.wav", "six.wav", "-o", "folder", "-j", longNumber }, 2, nullptr, { "expected a number from 1 to 256" } },
        { "4,000,000,000 Hz", { "fast.wav", "-o", "out.wav" }, 1, "fast.wav", { "a sample rate of 4000000000 Hz; the plug-in runs at 8000 to 768000 Hz" } },
        { "1 Hz", { "slow.wav", "-o", "out.wav" }, 1, "slow.wav", { "a sample rate of 1 Hz; the plug-in runs at 8000 to 768000 Hz" } },
        { "input is a socket", { "socket.wav", "-o", "out.wav" }, 1, "socket.wav", { "is a socket, not an audio file" } },
        { "FLAC through standard input", { "-", "-o", "out.wav" }, 1, nullptr, { "standard input: FLAC arrives here as a stream", "give the FLAC file itself" }, "whole.flac" },
        { "preset of another plug-in", { "sine.wav", "-o", "out.wav", "--state", "other.preset" }, 1, "other.preset", { "nothing in it applies to this plug-in" } },
        { "state of another plug-in", { "sine.wav", "-o", "out.wav", "--state", "other.state" }, 1, "other.state", { "nothing in it applies to this plug-in" } },
        { "host state not base64", { "sine.wav", "-o", "out.wav", "--state", "garbled.state" }, 1, "garbled.state", { "nothing in it applies to this plug-in" } },
        { "two inputs, one output name", { "a/take.wav", "b/take.wav", "--output-dir", "folder" }, 2, nullptr,
          { "the output of " + (folder / "a/take.wav").getFullPathName(), "the output of " + (folder / "b/take.wav").getFullPathName(), "are the same file" } },
    };

    // Taken once, after SetUp and before the first run, so each run is measured against the
    // untouched folder.
    const auto before = folder.listContents();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The built bundle comes first and the case's arguments after it. Where a case brings its
        // own --bundle, the later one has to win for the expected message to appear.
        juce::StringArray arguments { "--bundle", builtBundle().getFullPathName() };
        arguments.addArray (c.arguments);
        // getChildFile returns an absolute path unchanged, so the default "/dev/null" stays as it
        // is while "whole.flac" is looked up in the scratch folder.
        const auto run = runProgram (renderTool(), arguments, folder.get(), { folder.get().getChildFile (c.standardInput), false, {} });

        EXPECT_EQ (run.exitStatus, c.exitStatus);
        // Also covers the case that renders to "-": not one byte of audio may go out before the
        // input is found to be damaged.
        EXPECT_EQ (run.standardOutput, "");

        const auto lines = juce::StringArray::fromLines (run.standardError.trimEnd());
        // The final line break is trimmed first. A second line, such as a library's own warning,
        // fails the case.
        EXPECT_EQ (lines.size(), 1) << run.standardError;
        // The arguments name files relative to the scratch folder, yet the message must give the
        // full path, followed by a colon.
        const auto prefix = c.namedFile != nullptr ? "ombrel-render: " + (folder / c.namedFile).getFullPathName() + ": "
                                                   : juce::String ("ombrel-render: ");
        EXPECT_TRUE (run.standardError.startsWith (prefix)) << run.standardError;
        for (const auto& reason : c.reasons)
            EXPECT_TRUE (run.standardError.contains (reason)) << "missing \"" << reason << "\" in " << run.standardError;

        // Catches temporary files and half-written output as well as a finished out.wav.
        EXPECT_EQ (folder.listContents(), before) << "a failed run left files behind";
    }
}
// A recording cut off by a crash: refused unless asked, then rendered as far as it goes, with a
// warning that says how much was missing.
TEST_F (RenderErrors, AWavCutShortIsRenderedAsFarAsItGoesWhenAskedWithAWarning)
{
    // release hands the stream to the format, and the final true has it deleted if no reader can
    // be made, so nothing leaks on either path.
    std::unique_ptr<juce::AudioFormatReader> whole (juce::WavAudioFormat().createReaderFor ((folder / "sine.wav").createInputStream().release(), true));
    ASSERT_NE (whole, nullptr);
    // Read from the file itself, so the count below holds at whatever bit depth writeWav uses.
    const auto bytesPerFrame = static_cast<int> (whole->numChannels * whole->bitsPerSample / 8);
    // cut.wav lacks the last 1000 bytes, all of them audio as long as the data chunk ends the
    // file. The division rounds up because a frame that lost even one byte is gone. At 6 bytes a
    // frame, 1000 bytes cost 167 frames and 4,633 of 4,800 remain; at 4 bytes they cost exactly
    // 250.
    const auto framesThere = whole->lengthInSamples - (1000 + bytesPerFrame - 1) / bytesPerFrame;

    const auto run = render ({ "cut.wav", "-o", "out.wav", "--ignore-length" });
    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE (run.standardError.contains ("warning: " + (folder / "cut.wav").getFullPathName() + ": the audio ends")) << run.standardError;
    EXPECT_TRUE (run.standardError.contains ("s before its header says")) << run.standardError;
    // The output must stop where the audio stops, neither padded to the length in the header nor
    // short of the last whole frame.
    EXPECT_EQ (readWav (folder / "out.wav").samples.getNumSamples(), framesThere);

    // The same input without the option is still refused, and the message has to point to the
    // option that would accept it.
    const auto refused = render ({ "cut.wav", "-o", "refused.wav" });
    EXPECT_EQ (refused.exitStatus, 1);
    EXPECT_TRUE (refused.standardError.contains ("--ignore-length renders what is there")) << refused.standardError;
}

// Here the input is good and the writing fails. The message must name the path the user gave, even
// when the failed write went to a temporary file.
TEST_F (RenderErrors, FailedWritesAreErrorsNamingTheUsersPath)
{
    struct Case
    {
        const char* label;
        // Either the tool itself or a launcher that starts it; in the second case the tool's path
        // is among the arguments.
        juce::File program;
        juce::StringArray arguments;
        juce::File standardOutput;
        // The text after "ombrel-render: " and before the line break. It is compared whole, not
        // searched for as a fragment.
        juce::String message;
    };

    // A file-size limit stands in for a full disk: the write into the temporary file fails. The full
    // device is reached through a link of the test's own, so a tool that replaced it would harm no more.
    ASSERT_TRUE (juce::File ("/dev/full").createSymbolicLink (folder / "full.wav", false));
    // The limit set by prlimit passes to the tool it starts. 10,000 bytes is too little even at 16
    // bits, where 4,800 stereo frames take 19,200. Crossing the limit also raises SIGXFSZ, which
    // ends a process by default, so the expected message appears only if the tool survives the
    // signal and sees the write fail. Each write to /dev/full fails with "No space left on
    // device".
    const Case cases[] {
        { "disk full", juce::File ("/usr/bin/prlimit"),
          { "--fsize=10000", renderTool().getFullPathName(), "--bundle", builtBundle().getFullPathName(), "sine.wav", "-o", "out.wav" },
          {}, (folder / "out.wav").getFullPathName() + ": writing failed (File too large)" },
        { "device full", renderTool(), { "--bundle", builtBundle().getFullPathName(), "sine.wav", "-o", "full.wav" },
          {}, (folder / "full.wav").getFullPathName() + ": writing failed (No space left on device)" },
        { "summary not written", renderTool(), { "--bundle", builtBundle().getFullPathName(), "sine.wav", "-o", "out.wav" },
          folder / "full.wav", "standard output: writing failed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        (folder / "out.wav").deleteFile();
        // Taken anew for each case, once any out.wav from an earlier one is gone; otherwise that
        // file would count as having been there before the run.
        const auto before = folder.listContents();
        const auto run = runProgram (c.program, c.arguments, folder.get(), { juce::File ("/dev/null"), false, c.standardOutput });

        EXPECT_EQ (run.exitStatus, 1);
        // Equality with the whole stream rules out a second line or an extra warning.
        EXPECT_EQ (run.standardError, "ombrel-render: " + c.message + "\n");
        // The summary case is left out: there only standard output fails, and out.wav may already
        // be complete in the folder by then.
        if (c.standardOutput == juce::File())
        {
            EXPECT_EQ (folder.listContents(), before) << "a failed run left files behind";
        }
    }
}
} // namespace
