#include "ContainerEnds.h"

#include <cstring>

namespace quorl::render
{
bool aiffSoundDataFits (juce::InputStream& file)
{
    const auto fileSize = file.getTotalLength();
    for (juce::int64 at = 12; at + 8 <= fileSize;)
    {
        char id[4];
        file.setPosition (at);
        if (file.read (id, 4) != 4)
            return false;

        const auto size = static_cast<juce::int64> (static_cast<juce::uint32> (file.readIntBigEndian()));
        if (std::memcmp (id, "SSND", 4) == 0)
            return at + 8 + size <= fileSize;

        at += 8 + size + (size & 1); // chunks are padded to an even length
    }

    return false;
}

bool oggEndsWithLastPage (juce::InputStream& file)
{
    // A page is at most 27 + 255 + 255 * 255 bytes: the last one starts within that of the end.
    constexpr juce::int64 longestPage = 27 + 255 + 255 * 255;
    const auto fileSize = file.getTotalLength();
    const auto start = juce::jmax<juce::int64> (0, fileSize - longestPage);
    juce::MemoryBlock tail;
    file.setPosition (start);
    file.readIntoMemoryBlock (tail, fileSize - start);
    const auto* bytes = static_cast<const unsigned char*> (tail.getData());
    const auto size = static_cast<juce::int64> (tail.getSize());

    for (auto at = size - 27; at >= 0; --at)
    {
        if (std::memcmp (bytes + at, "OggS", 4) != 0)
            continue;

        // Header: 26 bytes, then the segment count and one lacing byte per segment.
        const auto segments = bytes[at + 26];
        if (at + 27 + segments > size)
            continue;
        auto end = at + 27 + segments;
        for (int i = 0; i < segments; ++i)
            end += bytes[at + 27 + i];

        constexpr unsigned char endOfStream = 0x04;
        if (end == size)
            return (bytes[at + 5] & endOfStream) != 0;
    }

    return false;
}
} // namespace quorl::render
