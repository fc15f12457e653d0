/*
 * Opens an audio source and hands its samples out block by block, whatever container or channel it
 * comes from. Standard input, FIFOs and devices are parsed as WAV strictly front to back, while a
 * regular file is routed by its first four bytes: WAV to the parser here, FLAC to openFlacInput,
 * AIFF and Ogg Vorbis to the framework's readers. The input classes here keep their own position,
 * so successive read calls continue where the last one stopped and return 0 frames at the end.
 * Refusals are thrown as ToolErrors that carry the input's name.
 */
#include "AudioInput.h"

#include "ContainerEnds.h"
#include "FlacInput.h"
#include "StandardStreams.h"
#include "ToolError.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl::render
{
namespace
{
    const juce::String notAudio = juce::String ("not an audio file this tool reads (") + readableFormats + ")";
    const juce::String cutShort { damagedOrCutShort };

    /** Reads a descriptor front to back: standard input and FIFOs cannot seek. */
    class DescriptorReader
    {
    public:
        DescriptorReader (int fd, juce::String nameForErrors) : descriptor (fd), name (std::move (nameForErrors)) {}
        ~DescriptorReader()
        {
            // Descriptor 0 is the process's standard input and stays open; a descriptor with
            // another number belongs to this reader from construction on.
            if (descriptor != 0)
                close (descriptor);
        }

        DescriptorReader (const DescriptorReader&) = delete;
        DescriptorReader& operator= (const DescriptorReader&) = delete;

        /** As many of `numBytes` as there are before the end. */
        size_t read (void* destination, size_t numBytes)
        {
            auto* bytes = static_cast<char*> (destination);
            size_t total = 0;
            while (total < numBytes)
            {
                // A pipe may deliver less than was asked for, so the loop goes on until the
                // request is filled or the end is reached. A request for 12 bytes may take one
                // read of 8 and another of 4.
                const auto got = ::read (descriptor, bytes + total, numBytes - total);
                // A signal interrupted the call before it transferred data; this is no error, so
                // the same read is tried again.
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    throw ToolError::about (name, "cannot be read (" + juce::String (std::strerror (errno)) + ")");
                if (got == 0)
                    break;
                total += static_cast<size_t> (got);
            }

            consumed += total;
            return total;
        }

        // Moves forward by reading and discarding, since a pipe cannot seek: 10000 bytes go as
        // 4096, 4096 and 1808. Going through read() keeps position() right. An end before the last
        // byte counts as a cut-short input.
        void skip (juce::uint64 numBytes)
        {
            char scrap[4096];
            while (numBytes > 0)
            {
                const auto piece = static_cast<size_t> (juce::jmin<juce::uint64> (numBytes, sizeof (scrap)));
                if (read (scrap, piece) < piece)
                    throw ToolError::about (name, cutShort);
                numBytes -= piece;
            }
        }

        // Bytes taken since construction, skipped ones included. WavInput compares it with the
        // file size, which works because its descriptor starts at the file's first byte.
        juce::uint64 position() const noexcept { return consumed; }

    private:
        int descriptor;
        juce::String name;
        juce::uint64 consumed = 0;
    };

    // The sample layouts that readFormat accepts and decode converts; a new one needs a case in
    // both.
    enum class Encoding
    {
        unsigned8,
        integer16,
        integer24,
        integer32,
        float32,
        float64
    };

    // Converts little-endian interleaved samples to native floats, one channel per row. The
    // channel count of `into` also sets the step between source frames, so it must equal the
    // file's own count or the channels would slide into each other.
    template <typename SampleFormat>
    void deinterleave (const char* bytes, juce::AudioBuffer<float>& into, int frames)
    {
        using namespace juce;
        using Element = std::remove_pointer_t<decltype (SampleFormat::data)>;
        AudioData::deinterleaveSamples (
            AudioData::InterleavedSource<AudioData::Format<SampleFormat, AudioData::LittleEndian>> { reinterpret_cast<const Element*> (bytes), into.getNumChannels() },
            AudioData::NonInterleavedDest<AudioData::Format<AudioData::Float32, AudioData::NativeEndian>> { into.getArrayOfWritePointers(), into.getNumChannels() },
            frames);
    }

    /** Why a stream is refused: the format it holds, when it is one the tool reads from files. */
    juce::String notAWavStream (const unsigned char* start)
    {
        for (const auto& [magic, format] : { std::pair { "fLaC", "FLAC" }, std::pair { "FORM", "AIFF" }, std::pair { "OggS", "Ogg Vorbis" } })
            if (std::memcmp (start, magic, 4) == 0)
                return juce::String (format) + " arrives here as a stream, which only WAV can be read from; give the " + format
                       + " file itself";

        return "not a WAV stream (from standard input, a FIFO or a device only WAV is read)";
    }

    /** WAV read by the tool itself rather than the framework: the framework pads a cut-short data
        chunk with silence without a word, cannot read 64-bit float, and seeks, which a pipe cannot. */
    class WavInput final : public AudioInput
    {
    public:
        // Parses everything up to the first audio byte, so read() can begin right there. Without a
        // `fileSize` the input is a stream whose end is unknown, and `ignoreLength` has no effect.
        // If a check throws, the already built `reader` member is destroyed and closes the
        // descriptor.
        WavInput (int fd, const juce::String& inputName, std::optional<juce::uint64> fileSize, bool ignoreLength = false)
            : reader (fd, inputName)
        {
            name = inputName;
            formatName = "WAV";

            unsigned char riff[12];
            if (take (riff, sizeof (riff)) < sizeof (riff) || std::memcmp (riff + 8, "WAVE", 4) != 0
                || (std::memcmp (riff, "RIFF", 4) != 0 && std::memcmp (riff, "RF64", 4) != 0))
                throw ToolError::about (name, fileSize.has_value() ? notAudio : notAWavStream (riff));

            std::optional<juce::uint64> largeDataSize; // RF64 keeps the real size in its ds64 chunk
            auto haveFormat = false;

            for (;;)
            {
                // Walks the chunks in file order, each led by a four-byte name and a little-endian
                // 32-bit size. The data chunk ends the walk, so the format chunk has to come
                // before it.
                unsigned char header[8];
                if (take (header, sizeof (header)) < sizeof (header))
                    throw ToolError::about (name, haveFormat ? juce::String ("holds no audio") : cutShort);

                const auto size = juce::ByteOrder::littleEndianInt (header + 4);
                if (std::memcmp (header, "data", 4) == 0)
                {
                    if (! haveFormat)
                        throw ToolError::about (name, "no format chunk before the audio data");

                    // Writers that cannot go back put a placeholder here: all ones, sox's 0x7ffff000, or zero on a stream.
                    const auto unknownSize = size == 0xffffffffu || size == 0x7ffff000u || (size == 0 && ! fileSize.has_value());
                    // The 64-bit size from ds64 wins over the all-ones placeholder. With no usable
                    // size, remainingBytes stays empty and read() carries on until the input ends.
                    // A zero size in a regular file is taken literally and refused below as
                    // holding no audio.
                    if (size == 0xffffffffu && largeDataSize.has_value())
                        remainingBytes = *largeDataSize;
                    else if (! unknownSize)
                        remainingBytes = size;
                    break;
                }

                std::vector<unsigned char> body;
                if (std::memcmp (header, "fmt ", 4) == 0 || std::memcmp (header, "ds64", 4) == 0)
                {
                    // Keeps at most 64 bytes of the chunk, ample for the fields used here, so a
                    // huge size in the header cannot cause a huge allocation. Other chunks leave
                    // `body` empty and are skipped whole.
                    body.resize (juce::jmin<size_t> (size, 64));
                    if (take (body.data(), body.size()) < body.size())
                        throw ToolError::about (name, cutShort);
                }

                // Chunks are padded to an even length.
                reader.skip (size - body.size() + (size & 1));

                // The ds64 body starts with the 64-bit RIFF size; the data size follows at offset
                // 8, hence the minimum of 16 bytes.
                if (std::memcmp (header, "ds64", 4) == 0 && body.size() >= 16)
                    largeDataSize = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (body.data() + 8));
                else if (std::memcmp (header, "fmt ", 4) == 0)
                {
                    readFormat (body);
                    haveFormat = true;
                }
            }

            if (remainingBytes.has_value())
            {
                // The division cannot be by zero: the data chunk is accepted only after readFormat
                // has checked bytesPerFrame. A trailing part of a frame is rounded away.
                length = static_cast<juce::int64> (*remainingBytes / static_cast<juce::uint64> (bytesPerFrame));
                // Compares the header's promise with the bytes the file has left. Example: 16-bit
                // stereo at 48000 Hz, 4 bytes a frame, promises 192000 bytes (48000 frames) behind
                // a 44-byte header, but the file has 96044 bytes. Then 24000 frames are there, the
                // warning reports 0.500 s missing and 0.500 s rendered, and remainingBytes becomes
                // 96000.
                if (fileSize.has_value() && reader.position() + *remainingBytes > *fileSize)
                {
                    if (! ignoreLength)
                        throw ToolError::about (name, cutShort + " (--ignore-length renders what is there)");
                    const auto there = (*fileSize - reader.position()) / static_cast<juce::uint64> (bytesPerFrame);
                    warning = name + ": the audio ends " + juce::String (static_cast<double> (*length - static_cast<juce::int64> (there)) / sampleRate, 3)
                              + " s before its header says; rendering the " + juce::String (static_cast<double> (there) / sampleRate, 3)
                              + " s that are there";
                    length = static_cast<juce::int64> (there);
                    remainingBytes = there * static_cast<juce::uint64> (bytesPerFrame);
                }
                // Also catches a data chunk, or what is left of one, that is shorter than a single
                // frame. An input of unknown length skips this test; if empty, its first read()
                // returns 0.
                if (*length == 0)
                    throw ToolError::about (name, "holds no audio");
            }
        }

        // Fills the front of `into` and returns the number of frames put there, which may be fewer
        // than it has room for. Samples behind them are left untouched.
        int read (juce::AudioBuffer<float>& into) override
        {
            auto frames = into.getNumSamples();
            // The minimum is taken in 64 bits because the frames left in a large file may not fit
            // an int; the result is no larger than the buffer and does.
            if (remainingBytes.has_value())
                frames = static_cast<int> (juce::jmin<juce::uint64> (static_cast<juce::uint64> (frames), *remainingBytes / static_cast<juce::uint64> (bytesPerFrame)));

            bytes.resize (static_cast<size_t> (frames * bytesPerFrame));
            const auto got = take (bytes.data(), bytes.size());
            // With a known length the request never exceeds what was promised, so a short read
            // means the input broke off. With an unknown length it is simply the end.
            if (got < bytes.size() && remainingBytes.has_value())
                throw ToolError::about (name, cutShort);

            // Whole frames only: if a stream of 4-byte frames ends after 10 bytes, 2 frames are
            // returned and the last 2 bytes dropped.
            frames = static_cast<int> (got / static_cast<size_t> (bytesPerFrame));
            if (remainingBytes.has_value())
                *remainingBytes -= got;

            decode (into, frames);
            return frames;
        }

    private:
        size_t take (void* destination, size_t numBytes) { return reader.read (destination, numBytes); }

        // Sets the channel count, rate, frame size and encoding that the length arithmetic and
        // decode rely on, or throws if they are unusable or contradict each other.
        void readFormat (const std::vector<unsigned char>& body)
        {
            if (body.size() < 16)
                throw ToolError::about (name, "a damaged format chunk");

            auto tag = juce::ByteOrder::littleEndianShort (body.data());
            numChannels = juce::ByteOrder::littleEndianShort (body.data() + 2);
            sampleRate = juce::ByteOrder::littleEndianInt (body.data() + 4);
            bytesPerFrame = juce::ByteOrder::littleEndianShort (body.data() + 12);
            const auto bits = juce::ByteOrder::littleEndianShort (body.data() + 14);

            constexpr juce::uint16 pcm = 1, ieeeFloat = 3, extensible = 0xfffe;
            // An extensible header keeps the real format tag at the start of its sub-format, at
            // offset 24, so 24-bit PCM shows 0xfffe in front and 1 there. A body too short to hold
            // it keeps the tag 0xfffe and is refused below.
            if (tag == extensible && body.size() >= 26)
                tag = juce::ByteOrder::littleEndianShort (body.data() + 24); // the sub-format's first two bytes

            if (tag == pcm && bits == 8)
                encoding = Encoding::unsigned8;
            else if (tag == pcm && bits == 16)
                encoding = Encoding::integer16;
            else if (tag == pcm && bits == 24)
                encoding = Encoding::integer24;
            else if (tag == pcm && bits == 32)
                encoding = Encoding::integer32;
            else if (tag == ieeeFloat && bits == 32)
                encoding = Encoding::float32;
            else if (tag == ieeeFloat && bits == 64)
                encoding = Encoding::float64;
            else
                throw ToolError::about (name, "a WAV encoding this tool does not read (format " + juce::String (tag) + ", "
                                                  + juce::String (bits) + " bits); it reads 8 to 32-bit integer and 32 or 64-bit float");

            // The frame size must be exactly the packed samples, such as 2 * 24 / 8 = 6 bytes for
            // 24-bit stereo. decode steps sample by sample, so padding inside a frame would shift
            // every later sample.
            if (numChannels == 0 || sampleRate <= 0.0 || bytesPerFrame != numChannels * bits / 8)
                throw ToolError::about (name, "a damaged format chunk");
        }

        // Converts the first `frames` frames held in `bytes`; read() must have filled them
        // beforehand.
        void decode (juce::AudioBuffer<float>& into, int frames) const
        {
            using namespace juce;
            const auto* data = bytes.data();
            switch (encoding)
            {
                case Encoding::unsigned8: deinterleave<AudioData::UInt8> (data, into, frames); break;
                case Encoding::integer16: deinterleave<AudioData::Int16> (data, into, frames); break;
                case Encoding::integer24: deinterleave<AudioData::Int24> (data, into, frames); break;
                case Encoding::integer32: deinterleave<AudioData::Int32> (data, into, frames); break;
                case Encoding::float32: deinterleave<AudioData::Float32> (data, into, frames); break;
                case Encoding::float64:
                    for (int frame = 0; frame < frames; ++frame)
                        for (int channel = 0; channel < numChannels; ++channel)
                        {
                            // Loads the eight bytes in little-endian order and then copies the bit
                            // pattern into a double, which avoids an aliasing cast. In a stereo
                            // file, frame 3 of channel 1 starts at byte 8 * (3 * 2 + 1) = 56.
                            const auto bits = ByteOrder::littleEndianInt64 (data + 8 * (frame * numChannels + channel));
                            double value;
                            std::memcpy (&value, &bits, sizeof (value));
                            into.setSample (channel, frame, static_cast<float> (value));
                        }
                    break;
            }
        }

        DescriptorReader reader;
        std::optional<juce::uint64> remainingBytes; // unknown for a stream that says "until the end"
        // The starting values here and in `encoding` are placeholders until readFormat replaces
        // them.
        int bytesPerFrame = 1;
        Encoding encoding = Encoding::integer16;
        // The raw bytes of the current block, a member so that successive reads can reuse the
        // allocation.
        std::vector<char> bytes;
    };

    // Plays a framework reader from its first sample to its last. The length is known from the
    // start, so an empty file is refused on construction.
    class ReaderInput final : public AudioInput
    {
    public:
        ReaderInput (std::unique_ptr<juce::AudioFormatReader> formatReader, const juce::String& inputName)
            : reader (std::move (formatReader))
        {
            name = inputName;
            // Cuts a framework name such as "AIFF file" down to "AIFF"; a name without that ending
            // stays whole.
            formatName = reader->getFormatName().upToFirstOccurrenceOf (" file", false, true);
            numChannels = static_cast<int> (reader->numChannels);
            sampleRate = reader->sampleRate;
            length = reader->lengthInSamples;

            if (*length <= 0 || numChannels == 0)
                throw ToolError::about (name, "holds no audio");
        }

        int read (juce::AudioBuffer<float>& into) override
        {
            // At the end this comes to 0, which skips the framework call and tells the caller that
            // the audio is over.
            const auto frames = static_cast<int> (juce::jmin<juce::int64> (into.getNumSamples(), *length - position));
            if (frames > 0 && ! reader->read (&into, 0, frames, position, true, true))
                throw ToolError::about (name, cutShort);

            position += frames;
            return frames;
        }

    private:
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::int64 position = 0;
    };

    // Plays a buffer it owns. An empty buffer is accepted and ends at the first read, where the
    // inputs above would throw.
    class MemoryInput final : public AudioInput
    {
    public:
        MemoryInput (juce::AudioBuffer<float> audioToPlay, double rate, const juce::String& inputName) : audio (std::move (audioToPlay))
        {
            name = inputName;
            formatName = "built in";
            numChannels = audio.getNumChannels();
            sampleRate = rate;
            length = audio.getNumSamples();
        }

        // `into` needs at least as many channels as the stored audio, because each stored channel
        // is copied to the same index.
        int read (juce::AudioBuffer<float>& into) override
        {
            const auto frames = juce::jmin (into.getNumSamples(), audio.getNumSamples() - position);
            for (int channel = 0; channel < numChannels; ++channel)
                into.copyFrom (channel, 0, audio, channel, position, frames);

            position += frames;
            return frames;
        }

    private:
        juce::AudioBuffer<float> audio;
        int position = 0;
    };

    /** The file a descriptor holds, as a stream for the framework's readers: they open a file only by
        a name held as text. A read error reads as the end, as in the framework's own file stream. */
    class DescriptorInputStream final : public juce::InputStream
    {
    public:
        // Takes ownership of the descriptor and closes it on destruction, so the caller must not
        // close it as well.
        explicit DescriptorInputStream (int fd) : descriptor (fd) {}
        ~DescriptorInputStream() override { close (descriptor); }

        DescriptorInputStream (const DescriptorInputStream&) = delete;
        DescriptorInputStream& operator= (const DescriptorInputStream&) = delete;

        juce::int64 getTotalLength() override
        {
            struct stat info {};
            return fstat (descriptor, &info) == 0 ? static_cast<juce::int64> (info.st_size) : -1;
        }

        // If the size cannot be determined, getTotalLength gives -1 and the stream counts as
        // exhausted.
        bool isExhausted() override { return position >= getTotalLength(); }

        int read (void* destination, int maxBytesToRead) override
        {
            auto total = 0;
            while (total < maxBytesToRead)
            {
                // pread takes an explicit offset, so `position` alone decides where reading
                // happens and the descriptor's own offset stays put.
                const auto got = pread (descriptor, static_cast<char*> (destination) + total, static_cast<size_t> (maxBytesToRead - total),
                                        static_cast<off_t> (position + total));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                total += static_cast<int> (got);
            }

            position += total;
            return total;
        }

        juce::int64 getPosition() override { return position; }

        // Accepts a position beyond the end too; a read there returns 0 bytes.
        bool setPosition (juce::int64 newPosition) override
        {
            position = newPosition;
            return true;
        }

    private:
        int descriptor;
        juce::int64 position = 0;
    };

    /** The first four bytes, which name the container of every format the tool reads. */
    std::string magicOf (int fd)
    {
        char magic[4] {};
        return pread (fd, magic, 4, 0) == 4 ? std::string (magic, 4) : std::string();
    }

    /** The framework pads a file that ends before its container says with silence: refused first. */
    void refuseCutContainer (juce::InputStream& stream, const std::string& magic, const juce::String& name)
    {
        if ((magic == "FORM" && ! aiffSoundDataFits (stream)) || (magic == "OggS" && ! oggEndsWithLastPage (stream)))
            throw ToolError::about (name, cutShort);
        // The reader has to start at the container's first byte, wherever the checks left the
        // stream.
        stream.setPosition (0);
    }

    /** The framework's reader of the container the file's first bytes name, whatever its name says. */
    std::unique_ptr<juce::AudioFormatReader> readerFor (std::unique_ptr<juce::InputStream> stream, const std::string& magic)
    {
        std::unique_ptr<juce::AudioFormat> format;
        if (magic == "FORM") // AIFF and AIFF-C alike
            format = std::make_unique<juce::AiffAudioFormat>();
        else if (magic == "OggS")
            format = std::make_unique<juce::OggVorbisAudioFormat>();
        if (format == nullptr)
            return nullptr;

        // The false tells the framework not to delete the stream on failure; `stream` still owns
        // it then, and a second delete would follow otherwise.
        auto* reader = format->createReaderFor (stream.get(), false);
        if (reader == nullptr)
            return nullptr;
        stream.release(); // the reader owns it now
        return std::unique_ptr<juce::AudioFormatReader> (reader);
    }

    /** What the file's first bytes say it is, when that is a kind of audio the tool knows it does not
        read: the reason to refuse it, before anything else is tried. */
    std::optional<juce::String> unreadableKind (int fd)
    {
        unsigned char head[36] {};
        const auto got = pread (fd, head, sizeof (head), 0);
        // True only if the whole text lies within the bytes read, so a short file or a failed
        // pread matches nothing.
        const auto holds = [&] (const char* text, size_t at)
        {
            const auto length = std::strlen (text);
            return got >= static_cast<ssize_t> (at + length) && std::memcmp (head + at, text, length) == 0;
        };

        // An MP3 starts with an ID3 tag or directly with a frame. The mask 0xe6 keeps three sync
        // bits and the two layer bits, and 0xe2 means sync plus Layer III: 0xfb passes, while
        // Layer II's 0xfd gives 0xe4 and does not.
        if (holds ("ID3", 0) || (got >= 2 && head[0] == 0xff && (head[1] & 0xe6) == 0xe2))
            return "is an MP3 file, which this tool does not read; convert it first, e.g. sox in.mp3 -t wav - | ombrel-render -";
        // An Ogg page header with a single segment takes 27 + 1 bytes, so the first packet starts
        // at 28. The eight letters of "OpusHead" end at 36, the size of `head`.
        if (holds ("OggS", 0) && holds ("OpusHead", 28))
            return "is an Ogg Opus file, which this tool does not read (it reads Ogg Vorbis)";
        // The literal is split because "\x7fF" would read the F as another hex digit.
        if (holds ("OggS", 0) && holds ("\x7f" "FLAC", 28))
            return "is FLAC inside Ogg, which this tool does not read (it reads plain FLAC files)";
        return std::nullopt;
    }

    /** Why a file whose container the framework could not read was refused. */
    juce::String refusalFor (const std::string& magic, int fd)
    {
        char formType[4] {};
        // The form type sits at offset 8, behind "FORM" and the 32-bit size.
        if (magic == "FORM" && pread (fd, formType, 4, 8) == 4 && std::memcmp (formType, "AIFC", 4) == 0)
            return "is an AIFF-C file whose audio is compressed in a way this tool does not read";
        if (magic == "FORM")
            return "is an AIFF file this tool cannot read";
        if (magic == "OggS")
            return "is an Ogg file without Vorbis audio in it";
        return notAudio;
    }
} // namespace

std::unique_ptr<AudioInput> openAudioInput (const PathArgument& path, bool ignoreLength)
{
    const auto name = path.describe (true);
    if (path.standardStream)
    {
        if (standard_streams::wasClosed (0))
            throw ToolError::about (name, "Bad file descriptor");
        if (isatty (0) != 0)
            throw ToolError::about (name, "is a terminal; pipe WAV audio into it, e.g. sox in.mp3 -t wav - | ombrel-render -");
        // A regular file redirected into standard input also takes this path: its size is not
        // looked up, and `ignoreLength` is not passed on.
        return std::make_unique<WavInput> (0, name, std::nullopt);
    }

    struct stat info {};
    // Looking at the path before opening it gives folders and sockets their own message; opening a
    // socket would fail with a less helpful one.
    if (stat (path.path.c_str(), &info) != 0)
        throw ToolError::about (name, errno == ENOENT ? juce::String ("no such file") : "cannot be read (" + juce::String (std::strerror (errno)) + ")");
    if (S_ISDIR (info.st_mode))
        throw ToolError::about (name, "is a folder, not an audio file");
    if (S_ISSOCK (info.st_mode))
        throw ToolError::about (name, "is a socket, not an audio file");

    const auto fd = open (path.path.c_str(), O_RDONLY | O_CLOEXEC);
    // Asks again through the descriptor, since the path could have come to name something else
    // after the first look. From here on `info` describes what was really opened.
    if (fd < 0 || fstat (fd, &info) != 0)
        throw ToolError::about (name, "cannot be read (" + juce::String (std::strerror (errno)) + ")");

    // A FIFO or a device streams like standard input.
    if (! S_ISREG (info.st_mode))
        return std::make_unique<WavInput> (fd, name, std::nullopt);

    const auto magic = magicOf (fd);
    if (magic == "RIFF" || magic == "RF64")
        return std::make_unique<WavInput> (fd, name, static_cast<juce::uint64> (info.st_size), ignoreLength);

    if (magic == "fLaC")
    {
        // openFlacInput gets the path rather than the descriptor, so this one is finished with.
        close (fd);
        return openFlacInput (path.path, name);
    }

    if (const auto kind = unreadableKind (fd))
    {
        // No object owns the descriptor yet, so it is closed by hand before the throw.
        close (fd);
        throw ToolError::about (name, *kind);
    }
    // The reason is worked out before it is needed: it reads from the descriptor, which is already
    // closed once readerFor has failed.
    const auto refusal = refusalFor (magic, fd);
    // The stream owns the descriptor from this line on, so the throws below close it without
    // further code.
    auto stream = std::make_unique<DescriptorInputStream> (fd);
    refuseCutContainer (*stream, magic, name);
    auto reader = readerFor (std::move (stream), magic);
    if (reader == nullptr)
        throw ToolError::about (name, refusal);

    return std::make_unique<ReaderInput> (std::move (reader), name);
}

std::unique_ptr<AudioInput> inputFromMemory (juce::AudioBuffer<float> audio, double sampleRate, const juce::String& name)
{
    return std::make_unique<MemoryInput> (std::move (audio), sampleRate, name);
}
} // namespace quorl::render
