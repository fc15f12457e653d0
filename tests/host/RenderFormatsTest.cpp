// What ombrel-render reads and writes: the formats by extension and depth, 16-bit dither, WAV through
// standard input and output, 64-bit float input, non-finite samples, batches, and the flags that tell
// a user what the tool offers.

#include "support/RenderToolFixture.h"

#include <WavHeader.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <fcntl.h>
#include <regex>
#include <stdlib.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace quorl::test;

constexpr double sampleRate = 48000.0;

// Each test here starts with sine.wav in the test folder and its float render held in `floating`,
// the reference the other formats are measured against. A test that compares with `floating` must
// render with the same `settings`, or the difference no longer shows only what the output format
// did.
class RenderFormats : public RenderToolTest
{
protected:
    // A fatal assertion in SetUp keeps GoogleTest from running the test body, so no test compares
    // against a missing or clipped reference.
    void SetUp() override
    {
        // Quiet enough that nothing clips, so every depth holds the same render.
        writeWav (folder / "sine.wav", makeSine (2, 24000, sampleRate, 441.0, 0.3f), sampleRate);
        // The file stays in the folder as well as the samples in memory: the test of the float
        // header reads float.wav back byte by byte.
        floating = renderToFile (settings, "float.wav").samples;
        ASSERT_EQ (floating.getNumSamples(), 24000);
        ASSERT_LT (floating.getMagnitude (0, floating.getNumSamples()), 1.0f);
    }

    // The input must stay the first entry, as the 64-bit test swaps it by index 0. Tests copy this
    // list and append their own options to the copy.
    const juce::StringArray settings { "sine.wav", "--preset", "Mix Ombrel", "--set", "outputTrim=-6" };
    juce::AudioBuffer<float> floating;
};

/** The difference from the float render, in steps of a `bits`-bit integer. */
juce::AudioBuffer<float> errorInSteps (const juce::AudioBuffer<float>& integer, const juce::AudioBuffer<float>& floating, int bits)
{
    // The copy sets the channel count and length of the result, so the float render must have at
    // least as many of both.
    juce::AudioBuffer<float> error (integer);
    for (int channel = 0; channel < error.getNumChannels(); ++channel)
    {
        // Adding with a gain of -1 subtracts, so a positive error means that the integer file lies
        // above the float render.
        error.addFrom (channel, 0, floating, channel, 0, error.getNumSamples(), -1.0f);
        // Full scale 1.0 is 2^(bits-1) steps. At 16 bits that is 32768, so a difference of 1/32768
        // comes out as 1.0.
        error.applyGain (channel, 0, error.getNumSamples(), std::pow (2.0f, static_cast<float> (bits - 1)));
    }
    return error;
}

TEST_F (RenderFormats, ExtensionPicksTheFormatAndBitsTheDepth)
{
    // One output file and what its header should say. An empty `bits` leaves the --bits option
    // out, which is how the default depth is tested.
    struct Case
    {
        const char* output;
        const char* bits;
        const char* formatName;
        unsigned int bitsPerSample;
        bool isFloat;
    };
    // The last row expects 24-bit integers from a WAV with no depth asked for. Both spellings,
    // .aiff and .aif, are listed because the extension alone picks the format.
    const Case cases[] {
        { "out16.wav", "16", "WAV file", 16, false },  { "out24.wav", "24", "WAV file", 24, false },
        { "out32.wav", "32f", "WAV file", 32, true },  { "out16.flac", "16", "FLAC file", 16, false },
        { "out24.flac", "24", "FLAC file", 24, false }, { "out16.aiff", "16", "AIFF file", 16, false },
        { "out24.aif", "24", "AIFF file", 24, false },  { "default.wav", "", "WAV file", 24, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        // A fresh copy for each case, so that the -o and --bits of one case do not pile up in the
        // next.
        auto arguments = settings;
        arguments.addArray ({ "-o", c.output });
        if (juce::String (c.bits).isNotEmpty())
            arguments.addArray ({ "--bits", c.bits });
        const auto run = render (arguments);
        ASSERT_EQ (run.exitStatus, 0) << run.standardError;

        const auto written = readWav (folder / c.output);
        EXPECT_EQ (written.formatName, c.formatName);
        EXPECT_EQ (written.bitsPerSample, c.bitsPerSample);
        EXPECT_EQ (written.isFloat, c.isFloat);
        // Fatal, because errorInSteps subtracts over the whole length of the written file and
        // would run past a shorter reference.
        ASSERT_EQ (written.samples.getNumSamples(), floating.getNumSamples());

        // Rounded to the nearest step, plus up to one step of dither at 16 bits.
        const auto error = errorInSteps (written.samples, floating, c.isFloat ? 24 : static_cast<int> (c.bitsPerSample));
        // The float file is measured in 24-bit steps and held to the same half step as 24-bit
        // integers. The extra 0.0001 leaves room for float arithmetic in the scaling. At 16 bits
        // the limit is 0.5 for rounding plus 1 for dither, so 1.5.
        EXPECT_LE (error.getMagnitude (0, error.getNumSamples()), c.bitsPerSample == 16 ? 1.5f : 0.5001f);
    }
}

// The limit of 1.5 steps in the test above would also pass a file with no dither at all. This one
// measures the spread and the mean of the error, which tell the two apart.
TEST_F (RenderFormats, SixteenBitsAreTpdfDithered)
{
    auto arguments = settings;
    arguments.addArray ({ "-o", "out16.wav", "--bits", "16" });
    ASSERT_EQ (render (arguments).exitStatus, 0);
    const auto error = errorInSteps (readWav (folder / "out16.wav").samples, floating, 16);

    // Rounding alone leaves an error of RMS sqrt(1/12) = 0.29 steps; triangular dither of one step
    // each way adds variance 1/6, for sqrt(1/4) = 0.5 steps, centred on zero.
    auto sum = 0.0, sumOfSquares = 0.0;
    for (int channel = 0; channel < error.getNumChannels(); ++channel)
        for (int n = 0; n < error.getNumSamples(); ++n)
        {
            // The plain sum keeps its sign and gives the mean, where a constant offset would show.
            // The sum of squares gives the RMS.
            sum += error.getSample (channel, n);
            sumOfSquares += std::pow (error.getSample (channel, n), 2.0f);
        }
    // Two channels of 24000 samples make 48000 errors. With an RMS of 0.5 the mean of that many
    // independent errors strays by about 0.5 / sqrt(48000) = 0.0023, so the tolerance of 0.01 is
    // some four times that, while an undithered RMS of 0.29 is far outside 0.5 ± 0.02.
    const auto count = static_cast<double> (error.getNumChannels() * error.getNumSamples());
    EXPECT_NEAR (std::sqrt (sumOfSquares / count), 0.5, 0.02);
    EXPECT_NEAR (sum / count, 0.0, 0.01);
}

/** A 64-bit float WAV, which the framework's writer cannot make. */
void writeDoubleWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    // JUCE's writeInt, writeShort and writeDouble put out little-endian bytes, which is what RIFF
    // asks for. The header is written field by field in file order, so no line here can move.
    juce::MemoryOutputStream out;
    const auto channels = audio.getNumChannels();
    // Eight bytes for each sample of each channel: 24000 stereo frames make 384000 bytes. The
    // product is an int, so the audio has to stay below 2 GiB.
    const auto dataBytes = audio.getNumSamples() * channels * 8;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own 8-byte start. The header is 44 bytes, so 36 of them count,
    // plus the data.
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Format tag 3 is IEEE float. With tag 1, integer PCM, the same bytes would be read as whole
    // numbers.
    out.writeShort (3);
    out.writeShort (static_cast<short> (channels));
    out.writeInt (static_cast<int> (sampleRate));
    // Bytes per second: 48000 frames of 2 channels of 8 bytes are 768000. The field after it is
    // the size of one frame, 16 bytes for stereo.
    out.writeInt (static_cast<int> (sampleRate) * channels * 8);
    out.writeShort (static_cast<short> (channels * 8));
    out.writeShort (64);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    // Frames on the outside and channels on the inside, since WAV interleaves the channels while
    // the buffer holds each one apart.
    for (int n = 0; n < audio.getNumSamples(); ++n)
        for (int channel = 0; channel < channels; ++channel)
            out.writeDouble (audio.getSample (channel, n));

    file.replaceWithData (out.getData(), out.getDataSize());
}

TEST_F (RenderFormats, SixtyFourBitFloatWavIsRead)
{
    // The samples are taken from sine.wav as read back, not from makeSine, so the double file
    // holds the very values the reference was rendered from.
    writeDoubleWav (folder / "double.wav", readWav (folder / "sine.wav").samples);
    auto arguments = settings;
    arguments.set (0, "double.wav");
    const auto fromDouble = renderToFile (arguments, "from-double.wav");
    // Every float fits a double exactly, so widening and narrowing again loses nothing and the
    // renders must agree to the last bit.
    EXPECT_EQ (maxAbsDifference (fromDouble.samples, floating), 0.0f);
}

TEST_F (RenderFormats, EveryInputFormatTheHelpNamesIsRead)
{
    const auto help = render ({ "--help" }).standardOutput;
    // Ties the wording of the help to the table below: a format added to or dropped from one has
    // to be changed in the other.
    EXPECT_TRUE (help.contains ("WAV, AIFF, FLAC or Ogg Vorbis")) << help;

    const auto audio = makeSine (2, 24000, sampleRate, 441.0, 0.3f);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    // File name, writer, bits per sample and quality index. The pointers do not own the formats,
    // which are locals declared above and outlive the table. Only Ogg Vorbis is given a quality
    // other than 0.
    const std::tuple<const char*, juce::AudioFormat*, int, int> inputs[] {
        { "in.wav", &wav, 16, 0 }, { "in.aiff", &aiff, 24, 0 }, { "in.flac", &flac, 24, 0 }, { "in.ogg", &ogg, 16, 5 } };

    for (const auto& [name, format, bits, quality] : inputs)
    {
        SCOPED_TRACE (name);
        writeAudio (*format, folder / name, audio, sampleRate, bits, quality);
        const auto rendered = renderToFile ({ name }, "out.wav");
        EXPECT_EQ (rendered.samples.getNumSamples(), 24000);
        // Ogg Vorbis is lossy, so the samples are not compared exactly. An input peaking at 0.3
        // must still come out above 0.1, which a file decoded as silence would not.
        EXPECT_GT (rendered.samples.getMagnitude (0, rendered.samples.getNumSamples()), 0.1f);
    }
}

/** An AIFF-C file of 16-bit big-endian samples ("NONE"), as the framework's AIFF writer cannot
    write one: FORM, the version chunk, the common chunk with its compression, the sound data. */
juce::MemoryBlock aifcOf (const juce::AudioBuffer<float>& audio)
{
    // The chunks are gathered here first because the FORM header in front of them has to state
    // their total size.
    juce::MemoryOutputStream body;
    // Writes a chunk as AIFF has it: a four-character id, a big-endian size, then the data.
    const auto chunk = [&body] (const char* id, const juce::MemoryBlock& data)
    {
        body.write (id, 4);
        body.writeIntBigEndian (static_cast<int> (data.getSize()));
        body.write (data.getData(), data.getSize());
        // Chunks start at even offsets, so an odd one gets a zero byte that its size field does
        // not count. The three chunks here are even, at 4, 38 and 96008 bytes for 24000 stereo
        // frames.
        if ((data.getSize() & 1) != 0)
            body.writeByte (0);
    };
    juce::MemoryOutputStream version, common, sound;
    version.writeIntBigEndian (static_cast<int> (0xA2805140));
    common.writeShortBigEndian (static_cast<short> (audio.getNumChannels()));
    // The count is in frames, not in samples of all channels: 24000 for the stereo sine, not
    // 48000.
    common.writeIntBigEndian (audio.getNumSamples());
    common.writeShortBigEndian (16);
    // The exponent 0x400e is 16398, less the bias of 16383 is 15. The leading mantissa bit
    // therefore stands for 2^15, and the top 16 bits, 0xbb80, read directly as 48000.
    const unsigned char rate48k[10] { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 }; // 48000 as an 80-bit float
    common.write (rate48k, sizeof (rate48k));
    common.write ("NONE", 4);
    // The compression's name is a Pascal string: a count byte of 14 and then 14 characters. That
    // is 15 bytes, so the zero after it brings the string to an even length.
    common.writeByte (14);
    common.write ("not compressed", 14);
    common.writeByte (0);
    // Sound data opens with two 32-bit fields, the offset and the block size. Both are zero for
    // samples that follow at once and are not aligned to blocks.
    sound.writeIntBigEndian (0);
    sound.writeIntBigEndian (0);
    // Interleaved frames again. Scaling by 32767 rather than 32768 keeps a sample of 1.0 within a
    // short; the sine's peak of 0.3 becomes 9830.
    for (int n = 0; n < audio.getNumSamples(); ++n)
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            sound.writeShortBigEndian (static_cast<short> (std::lround (audio.getSample (channel, n) * 32767.0f)));
    chunk ("FVER", version.getMemoryBlock());
    chunk ("COMM", common.getMemoryBlock());
    chunk ("SSND", sound.getMemoryBlock());

    juce::MemoryOutputStream file;
    file.write ("FORM", 4);
    // The FORM size counts the four bytes of "AIFC" as well as the chunks, but not its own 8-byte
    // start. For 24000 stereo frames that is 96074 + 4 = 96078.
    file.writeIntBigEndian (static_cast<int> (body.getDataSize() + 4));
    file.write ("AIFC", 4);
    file.write (body.getData(), body.getDataSize());
    return file.getMemoryBlock();
}

// A file is read by what its bytes are, whatever its name says; one the tool cannot read is named
// for what it is.
TEST_F (RenderFormats, InputsAreReadByTheirContentAndARefusedOneIsSaidForWhatItIs)
{
    const auto audio = makeSine (2, 24000, sampleRate, 441.0, 0.3f);
    juce::AiffAudioFormat aiff;
    juce::OggVorbisAudioFormat ogg;
    // Two files carry the extension of another format and one carries none, so a reader chosen by
    // name would fail on them.
    writeAudio (ogg, folder / "ogg-named.wav", audio, sampleRate, 16, 5);
    writeAudio (aiff, folder / "aiff-named.wav", audio, sampleRate, 24, 0);
    writeAudio (aiff, folder / "aiff-unnamed", audio, sampleRate, 24, 0);
    // Both calls build the same block, one for its address and one for its size. The temporaries
    // live until replaceWithData has returned, so the pointer holds for as long as it is used.
    ASSERT_TRUE ((folder / "compressed.aifc").replaceWithData (aifcOf (audio).getData(), aifcOf (audio).getSize()));

    for (const auto* name : { "ogg-named.wav", "aiff-named.wav", "aiff-unnamed", "compressed.aifc" })
    {
        SCOPED_TRACE (name);
        const auto rendered = renderToFile ({ name }, "out.wav");
        EXPECT_EQ (rendered.samples.getNumSamples(), 24000);
        EXPECT_GT (rendered.samples.getMagnitude (0, rendered.samples.getNumSamples()), 0.1f);
    }

    // Only the start of an Ogg Opus file, enough to be recognised. An Ogg page header takes 27
    // bytes and one more for a single segment, so "OpusHead" has to begin at byte 28: the 4 of
    // "OggS" plus 24.
    juce::MemoryOutputStream opus;
    opus.write ("OggS", 4);
    opus.writeRepeatedByte (0, 24);
    opus.write ("OpusHead", 8);
    opus.writeRepeatedByte (1, 64);
    ASSERT_TRUE ((folder / "voice.ogg").replaceWithData (opus.getData(), opus.getDataSize()));
    // Many MP3 files open with an ID3 tag. The space after \x04 ends the hexadecimal escape, which
    // would otherwise take in any hex digits that came next.
    ASSERT_TRUE ((folder / "song.wav").replaceWithText ("ID3\x04 then an MP3's frames"));
    const std::pair<const char*, const char*> refused[] { { "voice.ogg", "is an Ogg Opus file, which this tool does not read" },
                                                          { "song.wav", "is an MP3 file, which this tool does not read" } };
    for (const auto& [name, message] : refused)
    {
        SCOPED_TRACE (name);
        const auto run = render ({ name, "-o", "refused.wav" });
        // Status 1 is for an input that could not be rendered; a command line that makes no sense
        // gives 2, as with --quiet=yes further down.
        EXPECT_EQ (run.exitStatus, 1);
        EXPECT_TRUE (run.standardError.contains (message)) << run.standardError;
    }
}

// Calls wavHeader directly, without the tool or the fixture's folder, so a length past 4 GB can be
// tested without writing that much audio.
TEST (WavHeader, AudioPast4GbIsDescribedAsRf64)
{
    // Read back by the framework's own WAV reader, with only a little of the audio behind the header.
    const std::pair<juce::uint64, const char*> cases[] { { 6000, "RIFF" }, { 6000000000ull, "RF64" } };
    for (const auto& [dataBytes, magic] : cases)
    {
        SCOPED_TRACE (dataBytes);
        // 24-bit integer samples in two channels, so a frame is 6 bytes.
        auto file = quorl::render::wavHeader ({ 24, false, 2, sampleRate, true }, dataBytes);
        EXPECT_EQ (std::memcmp (file.getData(), magic, 4), 0);
        // Adds 6000 zeroed bytes behind the header. That is all the audio in the first case, and a
        // tiny part of what the header states in the second.
        file.ensureSize (file.getSize() + 6000, true);

        // The stream keeps its own copy of the block and passes to the reader. The last argument
        // has it deleted as well if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (
            juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (file, true), true));
        ASSERT_NE (reader, nullptr);
        // 6000 / 6 is 1000 frames and 6000000000 / 6 is 1000000000. The second is right only if
        // the length comes from the 64-bit field.
        EXPECT_EQ (reader->lengthInSamples, static_cast<juce::int64> (dataBytes / 6));
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 24u);
    }
}

/** The chunks of a RIFF file: each one's id and its body. */
std::map<std::string, juce::MemoryBlock> riffChunks (const juce::MemoryBlock& file)
{
    std::map<std::string, juce::MemoryBlock> chunks;
    const auto* bytes = static_cast<const char*> (file.getData());
    // The first chunk follows the 12 bytes of "RIFF", the size and "WAVE". The loop goes on only
    // while a whole 8-byte chunk header is left, which also keeps the subtraction below from
    // wrapping round.
    for (size_t at = 12; at + 8 <= file.getSize();)
    {
        uint32_t size = 0;
        // Copied rather than cast, as a chunk need not lie at an aligned address. The bytes are
        // taken in the host's order, so this relies on a little-endian machine.
        std::memcpy (&size, bytes + at + 4, 4);
        // A size larger than what remains is cut to the end of the file, so the copy never reads
        // outside the block.
        const auto body = std::min<size_t> (size, file.getSize() - at - 8);
        // A later chunk with the same id replaces the earlier one.
        chunks[std::string (bytes + at, 4)] = juce::MemoryBlock (bytes + at + 8, body);
        // Odd bodies are followed by a pad byte that their size leaves out. An 18-byte format
        // chunk at 12 puts the next chunk at 38; a body of 5 would move on by 14.
        at += 8 + body + (body & 1);
    }
    return chunks;
}

// As the format's rules ask of float samples, which sox checks: an 18-byte format chunk whose last
// two bytes say no extension follows, and a fact chunk holding the length in frames.
TEST_F (RenderFormats, FloatWavHasTheExtendedFormatChunkAndAFactChunk)
{
    juce::MemoryBlock file;
    ASSERT_TRUE ((folder / "float.wav").loadFileAsData (file));
    auto chunks = riffChunks (file);
    ASSERT_EQ (chunks.count ("fmt "), 1u);
    // Fatal, because bytes 16 and 17 are read below and exist only in the longer chunk.
    ASSERT_EQ (chunks["fmt "].getSize(), 18u);
    EXPECT_EQ (static_cast<const uint8_t*> (chunks["fmt "].getData())[0], 3) << "IEEE float";
    EXPECT_EQ (static_cast<const uint8_t*> (chunks["fmt "].getData())[16], 0);
    EXPECT_EQ (static_cast<const uint8_t*> (chunks["fmt "].getData())[17], 0);
    ASSERT_EQ (chunks.count ("fact"), 1u);
    ASSERT_EQ (chunks["fact"].getSize(), 4u);
    uint32_t frames = 0;
    std::memcpy (&frames, chunks["fact"].getData(), 4);
    EXPECT_EQ (frames, 24000u);
    // 24000 frames of 2 channels of 4 bytes: 192000 bytes. A missing chunk fails here without a
    // crash, as operator[] then gives an empty block.
    EXPECT_EQ (chunks["data"].getSize(), 24000u * 2 * 4);

    // And the integer formats keep the plain 16-byte chunk and no fact chunk.
    auto arguments = settings;
    arguments.addArray ({ "-o", "pcm.wav" });
    const auto run = render (arguments);
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;
    juce::MemoryBlock pcmFile;
    ASSERT_TRUE ((folder / "pcm.wav").loadFileAsData (pcmFile));
    // The assignment drops the chunks of the float file, so the count of "fact" below speaks of
    // pcm.wav alone.
    chunks = riffChunks (pcmFile);
    EXPECT_EQ (chunks["fmt "].getSize(), 16u);
    EXPECT_EQ (chunks.count ("fact"), 0u);
}

TEST_F (RenderFormats, StandardInputAndOutputCarryWav)
{
    // The same input by file name, with the same default settings, is what both renders from
    // standard input must match exactly.
    const auto expected = renderToFile ({ "sine.wav" }, "expected.wav");

    // Through a pipe, as from another program; out to a file standard output points at.
    RunningProgram run (renderTool(), { "--bundle", builtBundle().getFullPathName(), "-", "-o", "-", "--float" }, folder.get(),
                        { {}, true, folder / "piped.wav" });
    juce::MemoryBlock bytes;
    (folder / "sine.wav").loadFileAsData (bytes);
    // The tool's output goes to a file, so it cannot stall on a full output pipe while this write
    // waits for it to read.
    ASSERT_EQ (write (run.input(), bytes.getData(), bytes.getSize()), static_cast<ssize_t> (bytes.getSize()));
    // Gives the tool its end of input before finish waits for it to exit.
    run.closeInput();
    const auto piped = run.finish();

    EXPECT_EQ (piped.exitStatus, 0) << piped.standardError;
    // Standard output carries the audio here, and a summary mixed into it would spoil the WAV.
    EXPECT_TRUE (piped.standardError.contains ("standard input (WAV)")) << "the summary goes to standard error";
    EXPECT_EQ (maxAbsDifference (readWav (folder / "piped.wav").samples, expected.samples), 0.0f);

    // A writer that cannot go back (sox on a pipe) gives a placeholder length: read to the end.
    auto placeholder = bytes;
    auto* data = static_cast<char*> (placeholder.getData());
    const std::string dataChunk { "data" };
    // Finds the id of the data chunk and steps over its four letters to the size field behind it.
    auto* size = std::search (data, data + placeholder.getSize(), dataChunk.begin(), dataChunk.end()) + 4;
    // A search that finds nothing returns the end, and 4 past the end fails here before memcpy
    // could write outside the block.
    ASSERT_LT (size, data + placeholder.getSize());
    std::memcpy (size, "\x00\xf0\xff\x7f", 4); // 0x7ffff000, little-endian
    (folder / "placeholder.wav").replaceWithData (placeholder.getData(), placeholder.getSize());
    // The size now claims 2147479552 bytes, far more than follow, yet the run must succeed with
    // the same samples. Only this placeholder is let off; the cut stream below keeps its true size
    // and has to fail.
    const auto fromSox = runProgram (renderTool(), { "--bundle", builtBundle().getFullPathName(), "-", "-o", "sox.wav", "--float" },
                                     folder.get(), { folder / "placeholder.wav", false, {} });
    EXPECT_EQ (fromSox.exitStatus, 0) << fromSox.standardError;
    EXPECT_EQ (maxAbsDifference (readWav (folder / "sox.wav").samples, expected.samples), 0.0f);

    // A stream that ends before its header's length is an error, with nothing written.
    RunningProgram cut (renderTool(), { "--bundle", builtBundle().getFullPathName(), "-", "-o", "cut.wav" }, folder.get(), { {}, true, {} });
    // Half the bytes still hold the whole header, so the tool learns the full length and then runs
    // out of audio.
    ASSERT_EQ (write (cut.input(), bytes.getData(), bytes.getSize() / 2), static_cast<ssize_t> (bytes.getSize() / 2));
    cut.closeInput();
    const auto ended = cut.finish();
    EXPECT_EQ (ended.exitStatus, 1);
    EXPECT_EQ (ended.standardError, "ombrel-render: standard input: the audio data is damaged or cut short\n");
    // Not even a partial file may stay behind under the output's name.
    EXPECT_FALSE ((folder / "cut.wav").exists());
}

TEST_F (RenderFormats, NonFiniteInputIsSilenceAndTheSummarySaysSo)
{
    auto audio = makeSine (2, 24000, sampleRate, 441.0, 0.5f);
    // Spoils 100 samples, each in a frame of its own from 1000 to 5950 and in alternate channels.
    // Every third one from n = 0 is infinite, 34 in all, and the other 66 are NaN. No position
    // repeats, so the count in the summary is exactly 100.
    for (int n = 0; n < 100; ++n)
        audio.setSample (n % 2, 1000 + 50 * n, n % 3 == 0 ? std::numeric_limits<float>::infinity() : std::nanf (""));
    writeWav (folder / "spiky.wav", audio, sampleRate);

    const auto run = render ({ "spiky.wav", "--float", "-o", "out.wav" });
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE (run.standardOutput.contains ("100 input samples were not finite (NaN or infinite), treated as silence")) << run.standardOutput;
    // The sine's peak of 0.5 is 20 log10(0.5) = -6.02 dB. An infinite sample taken into the
    // measurement would show here instead.
    EXPECT_TRUE (std::regex_search (run.standardOutput.toStdString(), std::regex { R"(\ninput\s+-6\.02\s)" })) << run.standardOutput;

    const auto output = readWav (folder / "out.wav").samples;
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        EXPECT_TRUE (std::isfinite (output.getMagnitude (channel, 0, output.getNumSamples())));
}

TEST_F (RenderFormats, BatchRendersEveryFileAndReportsTheOnesThatFail)
{
    (folder / "batch").createDirectory();
    // Mono and half as long as sine.wav, so a mix-up between the two files would show in the
    // length.
    writeAudio (*std::make_unique<juce::FlacAudioFormat>(), folder / "second.flac", makeSine (1, 12000, sampleRate, 220.0, 0.4f), sampleRate, 24);
    (folder / "broken.wav").replaceWithText ("not audio");

    // The failing file stands in the middle, so the one after it shows that the batch goes on. No
    // --bits is given, so the WAV comes out at 24 bits and may differ from the float render by
    // half a step of 8388608.
    const auto run = render ({ "sine.wav", "broken.wav", "second.flac", "--preset", "Mix Ombrel", "--set", "outputTrim=-6",
                               "-o", "batch", "-j2" });
    EXPECT_EQ (run.exitStatus, 1) << "one file failed";

    // Each file as it renders alone; the failed one leaves nothing.
    EXPECT_LE (maxAbsDifference (readWav (folder / "batch/sine-ombrel.wav").samples, floating), 0.5001f / 8388608.0f);
    // An output takes its input's name with "-ombrel" added and keeps the extension, so FLAC stays
    // FLAC.
    EXPECT_EQ (readWav (folder / "batch/second-ombrel.flac").samples.getNumSamples(), 12000);
    // Just the two renders: nothing is left of the broken input, nor any temporary file.
    EXPECT_EQ ((folder / "batch").getNumberOfChildFiles (juce::File::findFiles), 2);

    const auto rows = juce::StringArray::fromLines (run.standardOutput.trimEnd());
    // A heading and a row per input, in the order of the command line even though two files render
    // at a time.
    ASSERT_EQ (rows.size(), 4) << run.standardOutput;
    EXPECT_TRUE (rows[1].startsWith ("sine.wav")) << rows[1];
    EXPECT_TRUE (rows[2].startsWith ("broken.wav") && rows[2].contains ("FAILED") && rows[2].contains ("not an audio file")) << rows[2];
    EXPECT_TRUE (rows[3].startsWith ("second.flac")) << rows[3];
}

TEST_F (RenderFormats, QuietBatchHidesTheTableButNotAFailure)
{
    (folder / "batch").createDirectory();
    (folder / "broken.wav").replaceWithText ("not audio");

    const auto quiet = render ({ "broken.wav", "sine.wav", "-q", "-o", "batch" });
    EXPECT_EQ (quiet.exitStatus, 1);
    EXPECT_EQ (quiet.standardOutput, "");
    // The error gives the full path although the input was named relative to the folder.
    EXPECT_TRUE (quiet.standardError.startsWith ("ombrel-render: " + (folder / "broken.wav").getFullPathName() + ": not an audio file"))
        << quiet.standardError;
    // One line in all, so the good file beside it adds nothing to standard error.
    EXPECT_EQ (juce::StringArray::fromLines (quiet.standardError.trimEnd()).size(), 1) << quiet.standardError;
}

TEST_F (RenderFormats, BatchRunsTheVeryProgramThatIsRunning)
{
    // Started by name from PATH, with a program of the same name in the current folder.
    (folder / "bin").createDirectory();
    // A link to the real tool, in the folder that PATH lists first.
    ASSERT_TRUE (renderTool().createSymbolicLink (folder / "bin/ombrel-render", false));
    (folder / "ombrel-render").replaceWithText ("#!/bin/sh\ntouch impostor-ran\nexit 1\n");
    // Without the execute permission the script could not run at all, and its missing marker file
    // would prove nothing.
    ASSERT_EQ (chmod ((folder / "ombrel-render").getFullPathName().toRawUTF8(), 0755), 0);
    writeWav (folder / "second.wav", makeSine (1, 4800, sampleRate, 220.0, 0.4f), sampleRate);

    // env sets PATH and then looks the name up in it, so argv[0] is the bare name and not a path.
    // Two inputs make it a batch.
    const auto run = runProgram (juce::File ("/usr/bin/env"), { "PATH=" + (folder / "bin").getFullPathName() + ":/usr/bin:/bin",
                                                                "ombrel-render", "--bundle", builtBundle().getFullPathName(),
                                                                "sine.wav", "second.wav", "--output-dir", "bin" },
                                 folder.get());
    EXPECT_EQ (run.exitStatus, 0) << run.standardOutput << run.standardError;
    // The script leaves this file in the current folder if anything starts it.
    EXPECT_FALSE ((folder / "impostor-ran").exists());
    EXPECT_EQ (readWav (folder / "bin/second-ombrel.wav").samples.getNumSamples(), 4800);
}

TEST_F (RenderFormats, AudioIsNotWrittenToATerminal)
{
    // Opens the controlling side of a pseudo-terminal. O_NOCTTY keeps it from becoming the test's
    // own terminal, and O_CLOEXEC keeps the tool from inheriting it, as an extra holder would
    // upset the closing at the end.
    const auto terminal = posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE (terminal, 0);
    // Access has to be granted and the lock released before the other side can be opened below.
    ASSERT_EQ (grantpt (terminal), 0);
    ASSERT_EQ (unlockpt (terminal), 0);
    const juce::File screen (ptsname (terminal));

    // Whatever reaches the terminal is read away, so a tool that writes there cannot stall on it; the
    // reading ends once the last holder of the terminal's other side has closed it.
    const auto keeper = open (screen.getFullPathName().toRawUTF8(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // This handle holds the other side open between the cases. Without it the drain could see the
    // terminal closed when the first run exits, and would be gone for the second.
    ASSERT_GE (keeper, 0);
    // Until the join below, failures may only be EXPECTs: an ASSERT would return with the thread
    // still joinable, and its destructor would then end the whole test program.
    std::thread drain ([terminal]
    {
        char scrap[4096];
        while (read (terminal, scrap, sizeof (scrap)) > 0) {}
    });

    // The first case names standard output itself. The second gives only "-" as input, and its
    // output then goes to standard output without being asked to.
    const std::pair<juce::StringArray, juce::File> cases[] { { { "sine.wav", "-o", "-" }, juce::File ("/dev/null") },
                                                             { { "-" }, folder / "sine.wav" } };
    for (const auto& [arguments, standardInput] : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        juce::StringArray all { "--bundle", builtBundle().getFullPathName() };
        all.addArray (arguments);
        const auto run = runProgram (renderTool(), all, folder.get(), { standardInput, false, screen });
        EXPECT_EQ (run.exitStatus, 1);
        EXPECT_TRUE (run.standardError.startsWith ("ombrel-render: standard output: is a terminal; send the audio to a file or a pipe"))
            << run.standardError;
    }

    // The order matters: closing the last handle ends the drain's read, the join then returns, and
    // only after that is the descriptor it was reading closed. Joining first would wait for ever.
    close (keeper);
    drain.join();
    close (terminal);
}

TEST_F (RenderFormats, GnuOptionFormsAndATailOfSilence)
{
    // --option=value, -oFILE and "--" before an input whose name starts with a dash.
    ASSERT_TRUE ((folder / "sine.wav").copyFileTo (folder / "-sine.wav"));
    // The same values as `settings`, written in the other forms, so the result can be held against
    // `floating` sample for sample.
    const auto run = render ({ "--preset=Mix Ombrel", "--set=outputTrim=-6", "--float", "-ognu.wav", "--", "-sine.wav" });
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_EQ (maxAbsDifference (readWav (folder / "gnu.wav").samples, floating), 0.0f);

    const auto flagWithValue = render ({ "--quiet=yes", "sine.wav" });
    EXPECT_EQ (flagWithValue.exitStatus, 2);
    EXPECT_EQ (flagWithValue.standardError, "ombrel-render: --quiet takes no value\n");

    // Half a second more, the input's render unchanged before it.
    auto arguments = settings;
    // The ghost is turned on in both renders, so the tail is the only difference between them.
    arguments.addArray ({ "--tail", "0.5", "--set", "ghost=1" });
    auto withTail = renderToFile (arguments, "tail.wav").samples;
    auto plainArguments = settings;
    plainArguments.addArray ({ "--set", "ghost=1" });
    const auto plain = renderToFile (plainArguments, "plain.wav").samples;
    // Half a second at 48000 Hz is 24000 more frames.
    ASSERT_EQ (withTail.getNumSamples(), 24000 + 24000);
    // Refers to the first 24000 frames of withTail without copying them, so withTail has to stay
    // alive and unresized while head is used.
    juce::AudioBuffer<float> head (withTail.getArrayOfWritePointers(), 2, 24000);
    EXPECT_EQ (maxAbsDifference (head, plain), 0.0f);
    // Looks at the first 2400 frames of the tail, 50 ms, where an echo of the sine should still
    // sound.
    EXPECT_GT (withTail.getMagnitude (24000, 2400), 0.001f) << "the ghost echo rings on into the silence";
}

// Built on the base fixture, so no reference render is made first; the one input it needs is
// written further down.
TEST_F (RenderToolTest, VersionQuietAndParameterListAnswerTheUser)
{
    const auto version = render ({ "--version" });
    EXPECT_EQ (version.exitStatus, 0);
    // regex_match has to cover the whole output, so any further line would fail too.
    EXPECT_TRUE (std::regex_match (version.standardOutput.toStdString(), std::regex { "ombrel-render [0-9]+\\.[0-9]+\\.[0-9]+\n" }))
        << version.standardOutput;

    const auto list = render ({ "--list-parameters" });
    EXPECT_EQ (list.exitStatus, 0) << list.standardError;
    const auto lines = juce::StringArray::fromLines (list.standardOutput.trimEnd());
    EXPECT_EQ (lines.size(), 41) << "a heading and the 40 parameters";
    // The spaces are part of what is checked: the columns have to line up like this.
    EXPECT_TRUE (list.standardOutput.contains ("oversamplingMode    0..2        1        0 = 2x, 1 = 4x, 2 = 8x")) << list.standardOutput;
    EXPECT_TRUE (list.standardOutput.contains ("outputTrim          -18..12     0")) << list.standardOutput;

    writeWav (folder / "sine.wav", makeSine (1, 4800, sampleRate, 441.0, 0.3f), sampleRate);
    const auto quiet = render ({ "sine.wav", "-q", "-o", "out.wav" });
    EXPECT_EQ (quiet.exitStatus, 0) << quiet.standardError;
    EXPECT_EQ (quiet.standardOutput + quiet.standardError, "");
    EXPECT_TRUE ((folder / "out.wav").existsAsFile());
}
} // namespace
