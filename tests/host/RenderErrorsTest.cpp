// Every way an ombrel-render run can fail: one line on standard error naming the file and the reason,
// a non-zero exit status, and no output left behind.

#include "support/RenderToolFixture.h"

#include <support/NestedDocument.h>

#include <sys/stat.h>

namespace
{
using namespace quorl::test;

struct ErrorCase
{
    const char* label;
    juce::StringArray arguments;
    int exitStatus;
    const char* namedFile; // relative to the scratch folder; null when the message names no file
    juce::StringArray reasons;
};

class RenderErrors : public RenderToolTest
{
protected:
    /** The plug-in's bare state block around `xml`, without its closing zero byte. */
    void writeStateBlock (const char* name, const juce::String& xml) const
    {
        juce::MemoryOutputStream block;
        block.write ("VC2!", 4);
        block.writeInt (static_cast<int> (xml.getNumBytesAsUTF8()));
        block << xml;
        (folder / name).replaceWithData (block.getData(), block.getDataSize());
    }

    void SetUp() override
    {
        writeWav (folder / "sine.wav", makeSine (2, 4800, 48000.0, 440.0, 0.5f), 48000.0);
        writeWav (folder / "six.wav", makeSine (6, 4800, 48000.0, 440.0, 0.5f), 48000.0);
        (folder / "notes.txt").replaceWithText ("not audio at all\n");
        (folder / "junk.state").replaceWithText ("neither a state block nor XML\n");
        // The framework's XML parser never returns on an instruction followed by text inside an element.
        const juce::String looping { "<PARAMETERS><?pi?>0.5<PARAM id=\"tone\" value=\"0.1\"/></PARAMETERS>" };
        (folder / "looping.preset").replaceWithText (looping);
        writeStateBlock ("looping.state", looping);
        (folder / "nested.preset").replaceWithText (nestedDocument (30000));
        writeStateBlock ("nested.state", nestedDocument (30000));
        (folder / "huge.preset").replaceWithText ("<PARAMETERS>" + juce::String::repeatedString (" ", 1 << 20) + "</PARAMETERS>");
        ::mkfifo ((folder / "fifo.state").getFullPathName().toRawUTF8(), 0600);
        juce::File ("/dev/zero").createSymbolicLink (folder / "zero.state", false);
        (folder / "folder").createDirectory();
        (folder / "empty.vst3").createDirectory();
        (folder / "broken.vst3/Contents/x86_64-linux/broken.so").create();
        (folder / "broken.vst3/Contents/x86_64-linux/broken.so").replaceWithText ("not a shared object");
    }
};

TEST_F (RenderErrors, SayWhatFailedAndLeaveNothingBehind)
{
    // An unknown id lists every id with its range, as the plug-in reports them.
    const juce::StringArray unknownIdReasons { "unknown parameter id \"drive\"", "intensity 0..1", "tone -1..1",
                                               "outputTrim -18..12", "oversamplingMode 0..2", "sequencerLength 4..32",
                                               "step0..step31 0..1" };
    const ErrorCase cases[] {
        { "missing input", { "missing.wav", "-o", "out.wav" }, 1, "missing.wav", { "no such file" } },
        { "input is a folder", { "folder", "-o", "out.wav" }, 1, "folder", { "is a folder" } },
        { "input is not audio", { "notes.txt", "-o", "out.wav" }, 1, "notes.txt", { "not an audio file" } },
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
        { "value not a number", { "sine.wav", "-o", "out.wav", "--set", "tone=dark" }, 2, nullptr, { "expected id=number" } },
        { "pattern too short", { "sine.wav", "-o", "out.wav", "--pattern", "101" }, 2, nullptr, { "4 to 32 steps" } },
        { "pattern too long", { "sine.wav", "-o", "out.wav", "--pattern", juce::String::repeatedString ("10", 17) }, 2, nullptr, { "4 to 32 steps" } },
        { "pattern not binary", { "sine.wav", "-o", "out.wav", "--pattern", "10x1" }, 2, nullptr, { "4 to 32 steps of 0 and 1" } },
        { "unknown preset", { "sine.wav", "-o", "out.wav", "--preset", "Loudness War" }, 2, nullptr, { "no such factory preset", "\"Tape Kiss\"" } },
        { "no input", { "-o", "out.wav" }, 2, nullptr, { "no input" } },
    };

    const auto before = folder.listContents();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto run = render (c.arguments);

        EXPECT_EQ (run.exitStatus, c.exitStatus);
        EXPECT_EQ (run.standardOutput, "");

        const auto lines = juce::StringArray::fromLines (run.standardError.trimEnd());
        EXPECT_EQ (lines.size(), 1) << run.standardError;
        const auto prefix = c.namedFile != nullptr ? "ombrel-render: " + (folder / c.namedFile).getFullPathName() + ": "
                                                   : juce::String ("ombrel-render: ");
        EXPECT_TRUE (run.standardError.startsWith (prefix)) << run.standardError;
        for (const auto& reason : c.reasons)
            EXPECT_TRUE (run.standardError.contains (reason)) << "missing \"" << reason << "\" in " << run.standardError;

        EXPECT_EQ (folder.listContents(), before) << "a failed run left files behind";
    }
}
} // namespace
