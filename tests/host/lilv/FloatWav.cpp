/*
 * Writes interleaved float samples as a WAV file with one format and one data chunk, and reads
 * such files back by walking their chunks. Reading loads the whole file first and reports failure
 * only through an empty result. Numbers are copied in the machine's own byte order, which agrees
 * with WAV on little-endian machines.
 */
#include "FloatWav.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quorl::test
{
namespace
{
    constexpr std::uint16_t ieeeFloat = 3, extensible = 0xFFFE;

    void put32 (std::ofstream& out, std::uint32_t value) { out.write (reinterpret_cast<const char*> (&value), 4); }
    void put16 (std::ofstream& out, std::uint16_t value) { out.write (reinterpret_cast<const char*> (&value), 2); }

    // Copies the bytes because an offset need not suit the type's alignment. It checks no bounds,
    // so the caller must.
    template <typename Number>
    Number get (const std::vector<char>& bytes, size_t offset)
    {
        Number value {};
        std::memcpy (&value, bytes.data() + offset, sizeof (Number));
        return value;
    }
} // namespace

bool writeFloatWav (const std::string& path, const FloatWav& audio)
{
    std::ofstream out (path, std::ios::binary);
    const auto dataBytes = static_cast<std::uint32_t> (audio.samples.size() * sizeof (float));
    const auto channels = static_cast<std::uint16_t> (audio.channels);
    const auto rate = static_cast<std::uint32_t> (audio.sampleRate);

    out.write ("RIFF", 4);
    // The size leaves out the 8-byte RIFF header itself: one stereo frame has 8 data bytes, which
    // gives 36 + 8 = 44.
    put32 (out, 4 + 8 + 16 + 8 + dataBytes);
    out.write ("WAVEfmt ", 8);
    put32 (out, 16);
    put16 (out, ieeeFloat);
    put16 (out, channels);
    put32 (out, rate);
    put32 (out, rate * channels * 4u);
    put16 (out, static_cast<std::uint16_t> (channels * 4u));
    put16 (out, 32);
    out.write ("data", 4);
    put32 (out, dataBytes);
    out.write (reinterpret_cast<const char*> (audio.samples.data()), dataBytes);
    return out.good();
}

FloatWav readFloatWav (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    FloatWav audio;
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return audio;

    bool isFloat = false;
    for (size_t offset = 12; offset + 8 <= bytes.size();)
    {
        const auto size = get<std::uint32_t> (bytes, offset + 4);
        const auto body = offset + 8;
        if (body + size > bytes.size())
            break;

        // At least 16 bytes, so that the bit depth at body + 14 lies inside the chunk.
        if (std::memcmp (bytes.data() + offset, "fmt ", 4) == 0 && size >= 16)
        {
            const auto format = get<std::uint16_t> (bytes, body);
            isFloat = (format == ieeeFloat || format == extensible) && get<std::uint16_t> (bytes, body + 14) == 32;
            audio.channels = get<std::uint16_t> (bytes, body + 2);
            audio.sampleRate = static_cast<int> (get<std::uint32_t> (bytes, body + 4));
        }
        else if (std::memcmp (bytes.data() + offset, "data", 4) == 0 && isFloat)
        {
            // Reached only after a float format chunk; a partial sample at the end is dropped.
            audio.samples.resize (size / sizeof (float));
            std::memcpy (audio.samples.data(), bytes.data() + body, audio.samples.size() * sizeof (float));
            return audio;
        }

        // Chunks are padded to even length, which their size leaves out: size 5 moves on by 6.
        offset = body + size + (size & 1u);
    }

    // Not audio, whose channels and rate may already be filled in.
    return {};
}
} // namespace quorl::test
