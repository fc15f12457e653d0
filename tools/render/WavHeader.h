#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace quorl::render
{
/** What a WAV header describes: the sample layout, and whether a chunk's room was kept after "WAVE"
    for the sizes of an RF64 file. */
struct WavLayout
{
    int bitsPerSample = 24;
    bool isFloat = false;
    int numChannels = 2;
    double sampleRate = 48000.0;
    bool roomForLargeSizes = false;
};

/** The header in front of `dataBytes` of audio: RIFF while the sizes fit 32 bits; RF64 with a ds64
    chunk beyond that, where room was kept for it (a placeholder JUNK chunk until then); otherwise,
    or with no size yet, the sizes read "until the end", as on a pipe. */
juce::MemoryBlock wavHeader (const WavLayout& layout, std::optional<juce::uint64> dataBytes);

/** How many bytes that header takes. */
juce::uint64 wavHeaderSize (const WavLayout& layout);

/** The most audio a RIFF header of this layout (with room for RF64 sizes) can describe. */
inline juce::uint64 largestRiffData (const WavLayout& layout) { return 0xffffffffull - 1 - (wavHeaderSize (layout) - 8); }
} // namespace quorl::render
