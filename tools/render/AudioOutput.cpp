/*
 * Chooses the format for rendered audio and writes it block by block, from float samples to the
 * bytes of a WAV, FLAC or AIFF file. chooseOutputFormat settles container and depth before
 * anything is opened, and AudioWriter takes that result as given. Its constructor picks one of two
 * routes: for WAV the code lays out header and bytes itself through `stream`, while FLAC and AIFF
 * go through a JUCE `writer`. Each write() turns the block into interleaved integers, unless the
 * depth is float, and hands it to the route in use. finish() must come once, after the last write,
 * because the final sizes are settled there.
 */
#include "AudioOutput.h"

#include "ToolError.h"
#include "WavHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace quorl::render
{
namespace
{
    int bitsOf (SampleDepth depth) { return depth == SampleDepth::integer16 ? 16 : depth == SampleDepth::integer24 ? 24 : 32; }

    // `name` is also the value kept in OutputFormat::container, which the constructor and the
    // checks below compare as text, so a changed name has to change there too.
    struct Container
    {
        const char* extension;
        const char* name;
    };

    // The first extension of a container is the one batch outputs are written under.
    constexpr Container containers[] { { ".wav", "WAV" }, { ".flac", "FLAC" }, { ".aif", "AIFF" }, { ".aiff", "AIFF" } };

    const Container* containerFor (const std::string& extension)
    {
        for (const auto& container : containers)
            if (extension == container.extension)
                return &container;
        return nullptr;
    }

    juce::String knownExtensions()
    {
        juce::StringArray known;
        for (const auto& container : containers)
            known.add (container.extension);
        return known.joinIntoString (", ");
    }
} // namespace

bool writesExtension (const std::string& extension) { return containerFor (extension) != nullptr; }

juce::String OutputFormat::describe() const
{
    if (depth == SampleDepth::float32)
        return "32-bit float " + container;

    return juce::String (bitsOf (depth)) + "-bit " + container + (depth == SampleDepth::integer16 ? ", dithered" : "");
}

OutputFormat chooseOutputFormat (const PathArgument& path, const juce::String& bits)
{
    const auto extension = path.standardStream ? std::string() : extensionOf (fileNameOf (path.path));

    const auto* container = containerFor (extension.empty() ? std::string (".wav") : extension);
    // An absent extension was already turned into ".wav" above, so only an extension that was
    // really given can fail here.
    if (container == nullptr)
        throw ToolError::usage (path.describe (false) + ": unknown output format " + printable (extension) + "; known: " + knownExtensions());

    OutputFormat format;
    format.container = container->name;

    if (bits == "16")
        format.depth = SampleDepth::integer16;
    else if (bits == "32f")
        format.depth = SampleDepth::float32;
    else if (bits.isNotEmpty() && bits != "24")
        throw ToolError::usage ("--bits " + bits + ": expected 16, 24 or 32f");

    // AIFF keeps its sizes only in its header, which a pipe or a device cannot go back to. Refused
    // before the output is opened: opening a FIFO waits for its reader.
    struct stat info {};
    // A path that does not exist yet makes stat fail and counts as an ordinary file to be created;
    // an existing path counts as a stream when it is anything but a regular file.
    const auto streams = path.standardStream || (stat (path.path.c_str(), &info) == 0 && ! S_ISREG (info.st_mode));
    if (format.container == "AIFF" && streams)
        throw ToolError::usage (path.describe (false) + ": AIFF needs a file it can go back in; use WAV or FLAC for a pipe or device");

    if (format.depth == SampleDepth::float32 && format.container != "WAV")
        throw ToolError::usage (path.describe (false) + ": " + format.container + " holds 16 or 24 bits, not 32-bit float (WAV does)");

    return format;
}

juce::String extensionFor (const OutputFormat& format)
{
    for (const auto& container : containers)
        if (format.container == container.name)
            return container.extension;
    // Reached when the container matches no table entry, as in an OutputFormat whose container was
    // never set; the answer is then ".wav".
    return containers[0].extension;
}

AudioWriter::AudioWriter (OutputFile& fileToWrite, const OutputFormat& formatToWrite, int channels, double rate,
                          std::optional<juce::int64> expectedFrames)
    : file (fileToWrite), format (formatToWrite), numChannels (channels), sampleRate (rate)
{
    if (format.container == "WAV")
    {
        const auto bytesPerFrame = static_cast<juce::uint64> (numChannels * bitsOf (format.depth) / 8);
        // Room is kept when the length is unknown or too large for plain RIFF sizes, and only
        // where the header can be rewritten. At 24-bit stereo a frame takes 2 * 24 / 8 = 6 bytes,
        // so 1,000,000 expected frames make 6,000,000 bytes and need no extra room. The choice is
        // made once because finish() writes its header over the first one, and both must take up
        // the same space before the audio.
        roomForLargeSizes = file.isSeekable()
                            && (! expectedFrames.has_value()
                                || static_cast<juce::uint64> (*expectedFrames) * bytesPerFrame > largestRiffData (wavLayout (true)));
        stream = file.createStream();
        writeWavHeader (std::nullopt); // "until the end", as it stays on a pipe
        file.checkWritten();
        return;
    }

    std::unique_ptr<juce::AudioFormat> container;
    if (format.container == "FLAC")
        container = std::make_unique<juce::FlacAudioFormat>();
    else
        container = std::make_unique<juce::AiffAudioFormat>();

    auto output = file.createStream();
    constexpr int flacDefaultCompression = 5;
    // The stream is passed as a plain pointer: if no writer comes back, `output` still owns it and
    // frees it as the exception leaves.
    writer.reset (container->createWriterFor (output.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                              bitsOf (format.depth), {}, format.container == "FLAC" ? flacDefaultCompression : 0));
    if (writer == nullptr)
        throw ToolError::about (file.name(), format.describe() + " cannot hold this audio (" + juce::String (numChannels)
                                                 + " channels at " + juce::String (sampleRate, 0) + " Hz)");
    output.release(); // the writer owns it now
    file.checkWritten();
}

// Defined here, where juce::AudioFormatWriter is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
AudioWriter::~AudioWriter() = default;

void AudioWriter::write (const juce::AudioBuffer<float>& audio, int numSamples)
{
    const auto bits = bitsOf (format.depth);
    const auto size = static_cast<size_t> (numSamples * numChannels);
    // The buffer only grows, so after a shorter block it still holds old values past `size`;
    // readers must go by numSamples, not by its length.
    if (size > integers.size())
        integers.resize (size);

    if (format.depth != SampleDepth::float32)
    {
        // Full scale is 2^(bits-1), clipped one step short of it, as the framework reads it back. The
        // rounding is ours: the framework's own float-to-integer paths truncate.
        const auto scale = static_cast<float> (1 << (bits - 1));
        // For 16 bits the scale is 32768 and the top 32767, so a sample of 1.0 becomes 32767 and
        // -1.0 becomes -32767.
        const auto top = scale - 1.0f;
        const auto dithered = format.depth == SampleDepth::integer16;

        for (int n = 0; n < numSamples; ++n)
            for (int channel = 0; channel < numChannels; ++channel)
            {
                // The difference of two uniform values lies between -1 and 1 and is most often
                // near 0, which gives the triangular shape. It is drawn afresh for every sample of
                // every channel.
                const auto noise = dithered ? dither.nextFloat() - dither.nextFloat() : 0.0f;
                // Infinities are clipped like other loud samples, but NaN fails both comparisons
                // in jlimit and comes through unchanged.
                const auto value = juce::jlimit (-top, top, std::round (audio.getSample (channel, n) * scale + noise));
                // NaN has no integer; it is written as silence.
                integers[static_cast<size_t> (n * numChannels + channel)] = std::isnan (value) ? 0 : static_cast<int> (value);
            }
    }

    if (writer != nullptr)
        writeThroughFramework (numSamples);
    else
        writeWav (audio, numSamples);

    file.checkWritten();
}

void AudioWriter::writeThroughFramework (int numSamples)
{
    // The framework's writers take integers left-aligned in 32 bits, one array per channel.
    const auto shift = 32 - bitsOf (format.depth);
    // Channel c starts at c * numSamples, so stereo blocks of 512 put the right channel at 512.
    // The shift is done unsigned to keep negative values well defined: a 16-bit -1 becomes
    // 0xffff0000.
    planar.resize (integers.size());
    std::vector<const int*> channels;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* destination = planar.data() + channel * numSamples;
        for (int n = 0; n < numSamples; ++n)
            destination[n] = static_cast<int> (static_cast<juce::uint32> (integers[static_cast<size_t> (n * numChannels + channel)]) << shift);
        channels.push_back (destination);
    }
    // JUCE writers expect the list of channel pointers to end with a null.
    channels.push_back (nullptr);

    if (! writer->write (channels.data(), numSamples))
    {
        // The output gets to report its own error first; the general message is left for when it
        // has none.
        file.checkWritten();
        throw ToolError::about (file.name(), "writing failed");
    }
}

void AudioWriter::writeWav (const juce::AudioBuffer<float>& audio, int numSamples)
{
    const auto bytesPerSample = bitsOf (format.depth) / 8;
    const auto count = static_cast<size_t> (numSamples * numChannels);
    bytes.resize (count * static_cast<size_t> (bytesPerSample));
    auto* out = bytes.data();

    for (size_t i = 0; i < count; ++i)
    {
        juce::uint32 word;
        if (format.depth == SampleDepth::float32)
        {
            // Index i runs through interleaved order: in stereo, i = 5 is channel 1 of frame 2.
            // The float's bits are copied unchanged, with no clipping or rounding.
            const auto sample = audio.getSample (static_cast<int> (i % static_cast<size_t> (numChannels)), static_cast<int> (i / static_cast<size_t> (numChannels)));
            std::memcpy (&word, &sample, sizeof (word));
        }
        else
        {
            word = static_cast<juce::uint32> (integers[i]);
        }

        // Taking the low bytes of the two's complement word keeps the sign at any depth: a 24-bit
        // -2 is 0xfffffffe and goes out as fe ff ff.
        for (int byte = 0; byte < bytesPerSample; ++byte)
            *out++ = static_cast<char> ((word >> (8 * byte)) & 0xff); // little-endian
    }

    stream->write (bytes.data(), bytes.size());
    dataBytes += bytes.size();
}

// Room for large sizes is a parameter because the constructor needs a layout before
// roomForLargeSizes is decided.
WavLayout AudioWriter::wavLayout (bool withRoomForLargeSizes) const
{
    return { bitsOf (format.depth), format.depth == SampleDepth::float32, numChannels, sampleRate, withRoomForLargeSizes };
}

void AudioWriter::writeWavHeader (std::optional<juce::uint64> dataSize)
{
    const auto header = wavHeader (wavLayout (roomForLargeSizes), dataSize);
    stream->write (header.getData(), header.getSize());
}

void AudioWriter::finish()
{
    if (writer != nullptr)
    {
        writer.reset(); // completes the headers
    }
    else
    {
        // RIFF chunks are padded to an even length: three mono frames of 24 bits make 9 bytes and
        // get one more. The pad stays out of dataBytes, so the header still says 9, and it has to
        // be written before the position moves back to the start.
        if ((dataBytes & 1) != 0)
            stream->writeByte (0);

        if (file.isSeekable() && stream->setPosition (0))
            writeWavHeader (dataBytes);
    }

    file.checkWritten();
}
} // namespace quorl::render
