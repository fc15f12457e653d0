#pragma once

#include "OutputFile.h"
#include "WavHeader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace juce
{
class AudioFormatWriter;
}

namespace quorl::render
{
enum class SampleDepth
{
    integer16,
    integer24,
    float32
};

/** What a rendered file is written as. */
struct OutputFormat
{
    juce::String container; // "WAV", "FLAC" or "AIFF"
    SampleDepth depth = SampleDepth::integer24;

    /** "24-bit WAV", "16-bit FLAC, dithered", "32-bit float WAV". */
    juce::String describe() const;
};

/** The format for an output path and a --bits value (empty when not given: 24 bits). By extension:
    .wav, .flac, .aif or .aiff; standard output and names without an extension are WAV. Throws a usage
    ToolError for an unknown extension, listing the known ones, or a depth the container lacks. */
OutputFormat chooseOutputFormat (const PathArgument& path, const juce::String& bits);

/** Whether the tool writes a container under this extension (".wav", ".flac", ".aif", ".aiff"). */
bool writesExtension (const std::string& extension);

/** The extension a format is written under, for batch output names. */
juce::String extensionFor (const OutputFormat& format);

/** Writes audio to an output piece by piece. Integer depths are rounded to their step, 16 bits with
    triangular (TPDF) dither of one step each way, so quiet passages keep their detail as noise
    rather than distortion; floating point is written as it is. */
class AudioWriter
{
public:
    /** Throws a ToolError naming the output when it cannot hold this format. `expectedFrames`, when
        known, lets a WAV file that stays under 4 GB keep the plain 44-byte header. */
    AudioWriter (OutputFile& file, const OutputFormat& format, int numChannels, double sampleRate,
                 std::optional<juce::int64> expectedFrames = std::nullopt);
    ~AudioWriter();

    /** Writes the first `numSamples` of `audio`. */
    void write (const juce::AudioBuffer<float>& audio, int numSamples);

    /** Completes the headers. Throws a ToolError naming the output if anything failed to write. */
    void finish();

private:
    void writeWav (const juce::AudioBuffer<float>& audio, int numSamples);
    void writeThroughFramework (int numSamples);
    WavLayout wavLayout (bool withRoomForLargeSizes) const;
    void writeWavHeader (std::optional<juce::uint64> dataBytes);

    OutputFile& file;
    OutputFormat format;
    int numChannels;
    double sampleRate;
    juce::Random dither { 0x5eed };

    std::unique_ptr<juce::OutputStream> stream;        // WAV, which the tool writes itself
    std::unique_ptr<juce::AudioFormatWriter> writer;   // FLAC and AIFF, written by the framework
    juce::uint64 dataBytes = 0;
    bool roomForLargeSizes = false; // a file that may pass 4 GB keeps room for RF64's sizes
    std::vector<int> integers; // interleaved, rounded to the depth's steps
    std::vector<char> bytes;
    std::vector<int> planar;   // the same, one channel after another, for the framework's writers
};
} // namespace quorl::render
