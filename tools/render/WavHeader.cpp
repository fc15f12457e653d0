#include "WavHeader.h"

namespace quorl::render
{
juce::MemoryBlock wavHeader (const WavLayout& layout, std::optional<juce::uint64> dataBytes)
{
    constexpr juce::uint32 ds64BodySize = 28; // RIFF size, data size, frames, an empty table
    const auto reserved = layout.roomForLargeSizes ? 8 + ds64BodySize : 0;
    const auto bytesPerFrame = layout.numChannels * layout.bitsPerSample / 8;

    const auto padded = dataBytes.value_or (0) + (dataBytes.value_or (0) & 1);
    const auto riffSize = padded + 36 + reserved;
    const auto fits = dataBytes.has_value() && riffSize < 0xffffffffull;
    const auto large = dataBytes.has_value() && ! fits && layout.roomForLargeSizes;
    const auto size32 = [fits] (juce::uint64 size) { return fits ? static_cast<int> (static_cast<juce::uint32> (size)) : -1; };

    juce::MemoryOutputStream header;
    header.write (large ? "RF64" : "RIFF", 4);
    header.writeInt (size32 (riffSize));
    header.write ("WAVE", 4);
    if (layout.roomForLargeSizes)
    {
        header.write (large ? "ds64" : "JUNK", 4);
        header.writeInt (static_cast<int> (ds64BodySize));
        header.writeInt64 (large ? static_cast<juce::int64> (riffSize) : 0);
        header.writeInt64 (large ? static_cast<juce::int64> (*dataBytes) : 0);
        header.writeInt64 (large ? static_cast<juce::int64> (*dataBytes / static_cast<juce::uint64> (bytesPerFrame)) : 0);
        header.writeInt (0);
    }

    header.write ("fmt ", 4);
    header.writeInt (16);
    header.writeShort (layout.isFloat ? 3 : 1);
    header.writeShort (static_cast<short> (layout.numChannels));
    header.writeInt (static_cast<int> (layout.sampleRate));
    header.writeInt (static_cast<int> (layout.sampleRate) * bytesPerFrame);
    header.writeShort (static_cast<short> (bytesPerFrame));
    header.writeShort (static_cast<short> (layout.bitsPerSample));
    header.write ("data", 4);
    header.writeInt (size32 (dataBytes.value_or (0)));
    return header.getMemoryBlock();
}
} // namespace quorl::render
