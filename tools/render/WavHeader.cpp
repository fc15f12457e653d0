#include "WavHeader.h"

namespace quorl::render
{
namespace
{
    constexpr juce::uint32 ds64BodySize = 28; // RIFF size, data size, frames, an empty table
} // namespace

juce::uint64 wavHeaderSize (const WavLayout& layout)
{
    // RIFF, WAVE, the format chunk, a fact chunk for float, the data chunk's head, and the room kept
    // for RF64 sizes.
    return 12 + (layout.isFloat ? 26 + 12 : 24) + 8 + (layout.roomForLargeSizes ? 8 + ds64BodySize : 0);
}

juce::MemoryBlock wavHeader (const WavLayout& layout, std::optional<juce::uint64> dataBytes)
{
    const auto bytesPerFrame = layout.numChannels * layout.bitsPerSample / 8;

    const auto padded = dataBytes.value_or (0) + (dataBytes.value_or (0) & 1);
    const auto riffSize = padded + wavHeaderSize (layout) - 8;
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

    // Float samples take the format's extended form: a format chunk with its (empty) extension's
    // size, and a fact chunk with the length in frames.
    header.write ("fmt ", 4);
    header.writeInt (layout.isFloat ? 18 : 16);
    header.writeShort (layout.isFloat ? 3 : 1);
    header.writeShort (static_cast<short> (layout.numChannels));
    header.writeInt (static_cast<int> (layout.sampleRate));
    header.writeInt (static_cast<int> (layout.sampleRate) * bytesPerFrame);
    header.writeShort (static_cast<short> (bytesPerFrame));
    header.writeShort (static_cast<short> (layout.bitsPerSample));
    if (layout.isFloat)
    {
        header.writeShort (0);
        header.write ("fact", 4);
        header.writeInt (4);
        header.writeInt (size32 (dataBytes.value_or (0) / static_cast<juce::uint64> (bytesPerFrame)));
    }
    header.write ("data", 4);
    header.writeInt (size32 (dataBytes.value_or (0)));
    return header.getMemoryBlock();
}
} // namespace quorl::render
