// What a run of ombrel-render hands back: the rendered file, the demo loop, the closing summary and
// the pictures.

#include "support/RenderToolFixture.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>
#include <regex>

namespace
{
using namespace quorl::test;

// Runs the renderer on known input and judges it by its exit status, its two output streams and
// the files it leaves in the fixture's folder. Audio checks read the rendered WAV back and compare
// samples, while picture checks decode the PNG and look at its size or bytes. A successful run's
// exit status is asserted before its files are read, so a failed render shows the tool's own
// message. The summary tests parse the printed levels and compare them with known values or with
// levels measured from the output file.
TEST_F (RenderToolTest, DemoIsEightBarsAt120BpmInTwentyFourBitsUnlessFloatIsAsked)
{
    const auto integerRun = render ({ "--demo", "-o", "demo24.wav" });
    ASSERT_EQ (integerRun.exitStatus, 0) << integerRun.standardError;
    const auto floatRun = render ({ "--demo", "--float", "-o", "demo32.wav" });
    ASSERT_EQ (floatRun.exitStatus, 0) << floatRun.standardError;

    const auto integer = readWav (folder / "demo24.wav");
    const auto floating = readWav (folder / "demo32.wav");

    // 8 bars of 4 beats at 120 BPM: 16 seconds.
    EXPECT_EQ (integer.sampleRate, 48000.0);
    EXPECT_EQ (integer.samples.getNumChannels(), 2);
    EXPECT_EQ (integer.samples.getNumSamples(), 16 * 48000);
    EXPECT_EQ (integer.bitsPerSample, 24u);
    EXPECT_FALSE (integer.isFloat);
    EXPECT_EQ (floating.bitsPerSample, 32u);
    EXPECT_TRUE (floating.isFloat);

    // The same render either way, apart from rounding to 24 bits and clipping at full scale, which
    // the plug-in's down-sampled output may overshoot.
    auto clipped = floating.samples;
    // Only the float file can hold samples beyond full scale: one of 1.05 would differ from its
    // 24-bit twin by 0.05 and fail the comparison, so it is cut to 1.0 first.
    for (int channel = 0; channel < clipped.getNumChannels(); ++channel)
        juce::FloatVectorOperations::clip (clipped.getWritePointer (channel), clipped.getReadPointer (channel),
                                           -1.0f, 1.0f, clipped.getNumSamples());
    // One step of a 24-bit sample, about 1.2e-7, which covers the rounding.
    EXPECT_LE (maxAbsDifference (integer.samples, clipped), 1.0f / 8388607.0f);
    // Two silent files would agree perfectly, so the render must also be audible.
    EXPECT_GT (floating.samples.getMagnitude (0, floating.samples.getNumSamples()), 0.1f);
}

TEST_F (RenderToolTest, ProcessingDoesNotDependOnTheBlockSize)
{
    // 30000 frames end differently for each size: 64 leaves a last block of 48 frames, 1000
    // divides evenly, and 8192 leaves 5424.
    writeWav (folder / "sine.wav", makeSine (2, 30000, 44100.0, 997.0, 0.7f), 44100.0);

    const auto small = renderToFile ({ "sine.wav", "--preset", "Tape Kiss", "--block", "64" }, "small.wav");
    const auto odd = renderToFile ({ "sine.wav", "--preset", "Tape Kiss", "--block", "1000" }, "odd.wav");
    const auto large = renderToFile ({ "sine.wav", "--preset", "Tape Kiss", "--block", "8192" }, "large.wav");

    ASSERT_EQ (small.samples.getNumSamples(), 30000);
    // Exact equality, with no tolerance: a change in block size may not move a single sample in
    // the file.
    EXPECT_EQ (maxAbsDifference (small.samples, odd.samples), 0.0f);
    EXPECT_EQ (maxAbsDifference (small.samples, large.samples), 0.0f);
}

/** The peak and RMS columns of the summary row that starts with `row`. */
std::pair<double, double> summaryLevels (const juce::String& summary, const std::string& row)
{
    // The row name goes into the pattern unescaped, so it must hold no regex characters. The
    // second number has to end the line, and a level that is not plain decimal, such as "-inf",
    // does not match.
    const std::regex levels { "^" + row + R"(\s+(-?[0-9.]+)\s+(-?[0-9.]+)$)" };
    for (const auto& line : juce::StringArray::fromLines (summary))
    {
        // The match keeps iterators into this string, so it needs a name that outlives the match.
        const auto text = line.toStdString();
        if (std::smatch match; std::regex_match (text, match, levels))
            return { std::stod (match[1]), std::stod (match[2]) };
    }

    // Fails the test without leaving it, since ASSERT macros cannot be used in a function that
    // returns a value. The caller goes on with 0.0 for both levels.
    ADD_FAILURE() << "no " << row << " levels in:\n" << summary;
    return {};
}

TEST_F (RenderToolTest, SummaryGivesPeakAndRmsLevelsInDbfs)
{
    // A sine of amplitude 0.5: peak -6.02 dBFS, RMS 3.01 dB lower.
    writeWav (folder / "sine.wav", makeSine (2, 48000, 48000.0, 1000.0, 0.5f), 48000.0);
    // Float output keeps any overshoot, so the peak read back from the file is not cut off at 0
    // dBFS.
    const auto run = render ({ "sine.wav", "--float", "-o", "out.wav" });
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;

    const auto [inputPeak, inputRms] = summaryLevels (run.standardOutput, "input");
    EXPECT_NEAR (inputPeak, -6.02, 0.01);
    EXPECT_NEAR (inputRms, -9.03, 0.01);

    const auto output = readWav (folder / "out.wav").samples;
    const auto [outputPeak, outputRms] = summaryLevels (run.standardOutput, "output");
    EXPECT_NEAR (outputPeak, 20.0 * std::log10 (output.getMagnitude (0, output.getNumSamples())), 0.01);
    // Channels are averaged as power, not as levels: RMS values of 0.3 and 0.1 give (0.09 + 0.01)
    // / 2 = 0.05, or -13.01 dB, where averaging the values themselves would give -13.98 dB.
    const auto meanSquare = (std::pow (output.getRMSLevel (0, 0, output.getNumSamples()), 2.0)
                             + std::pow (output.getRMSLevel (1, 0, output.getNumSamples()), 2.0)) / 2.0;
    EXPECT_NEAR (outputRms, 10.0 * std::log10 (meanSquare), 0.01);

    // 48000 frames at 48 kHz.
    EXPECT_TRUE (run.standardOutput.contains ("1.000 s")) << run.standardOutput;
    EXPECT_TRUE (run.standardOutput.contains ("x real time")) << run.standardOutput;
    EXPECT_EQ (run.standardError, "") << "the progress bar stays off when standard error is not a terminal";
}

TEST_F (RenderToolTest, PlotGainsAGateLaneWhenTheSequencerIsOn)
{
    writeWav (folder / "sine.wav", makeSine (1, 48000, 48000.0, 220.0, 0.5f), 48000.0);
    ASSERT_EQ (render ({ "sine.wav", "-o", "a.wav", "--plot", "plain.png" }).exitStatus, 0);
    // Only the pattern differs in kind from the run above, so the extra height must come from it.
    ASSERT_EQ (render ({ "sine.wav", "-o", "b.wav", "--plot", "gated.png", "--pattern", "1010" }).exitStatus, 0);

    const auto plain = juce::ImageFileFormat::loadFrom (folder / "plain.png");
    const auto gated = juce::ImageFileFormat::loadFrom (folder / "gated.png");
    // An image that failed to load has zero width, and two of those would pass the width
    // comparison below.
    ASSERT_TRUE (plain.isValid());
    ASSERT_TRUE (gated.isValid());
    EXPECT_EQ (plain.getWidth(), gated.getWidth());
    EXPECT_GT (gated.getHeight(), plain.getHeight());
}

TEST_F (RenderToolTest, PlotOnStandardOutputKeepsTheSummaryOutOfIt)
{
    writeWav (folder / "sine.wav", makeSine (1, 4800, 48000.0, 220.0, 0.5f), 48000.0);
    // Standard output goes straight into a file, which keeps the picture's bytes exactly as the
    // tool wrote them.
    const auto run = runProgram (renderTool(), { "--bundle", builtBundle().getFullPathName(), "sine.wav", "-o", "a.wav", "--plot", "-" },
                                 folder.get(), { juce::File ("/dev/null"), false, folder / "plot.png" });
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE (run.standardError.contains ("peak dBFS")) << run.standardError;

    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (folder / "plot.png").isValid());
    juce::MemoryBlock written;
    (folder / "plot.png").loadFileAsData (written);
    // Keeps the pointer below from starting before the buffer. The 12 bytes are the chunk's
    // length, type and checksum, four each.
    ASSERT_GT (written.getSize(), 12u);
    // A PNG ends with its IEND chunk: an empty chunk and its fixed checksum. Nothing may follow.
    EXPECT_EQ (std::memcmp (static_cast<const char*> (written.getData()) + written.getSize() - 12,
                            "\0\0\0\0IEND\xae\x42\x60\x82", 12), 0);
}

TEST_F (RenderToolTest, EditorPictureIsTheEditorWindowAtItsFixedSize)
{
    writeWav (folder / "sine.wav", makeSine (2, 4800, 48000.0, 220.0, 0.5f), 48000.0);
    const auto run = render ({ "sine.wav", "-o", "out.wav", "--editor-png", "editor.png" });
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;

    const auto picture = juce::ImageFileFormat::loadFrom (folder / "editor.png");
    ASSERT_TRUE (picture.isValid());
    // Exact pixels, so a picture drawn at another display scale fails too.
    EXPECT_EQ (picture.getWidth(), 1080);
    EXPECT_EQ (picture.getHeight(), 640);
}
TEST_F (RenderToolTest, EditorPictureWithoutADisplayFailsBeforeTheRender)
{
    // A stream cut short, found only once the render has read to its end: the display has to be
    // asked about first.
    writeWav (folder / "whole.wav", makeSine (2, 48000, 48000.0, 220.0, 0.5f), 48000.0);
    writeFirstHalf (folder / "whole.wav", folder / "cut.wav");

    // env removes DISPLAY for the tool alone and leaves the test's own environment as it was.
    const auto run = runProgram (juce::File ("/usr/bin/env"), { "-u", "DISPLAY", renderTool().getFullPathName(), "--bundle",
                                                                builtBundle().getFullPathName(), "-", "-o", "out.wav",
                                                                "--editor-png", "editor.png" },
                                 folder.get(), { folder / "cut.wav", false, {} });
    EXPECT_EQ (run.exitStatus, 1);
    // The whole text is compared, so a complaint about the cut stream, before or after this
    // message, would fail the test.
    EXPECT_EQ (run.standardError, "ombrel-render: --editor-png needs a display: set DISPLAY or run under xvfb-run\n");
}
} // namespace
