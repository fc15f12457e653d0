#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quorl::render
{
/** The built-in test loop, so the tool runs with no files at all: eight bars of 4/4 at 120 BPM with a
    kick on every beat, a snare-like noise burst on beats two and four, an eighth-note bass line and
    a sustained chord per bar (A minor, F, C, G, twice). Stereo, the same every time. */
struct DemoLoop
{
    static constexpr double beatsPerMinute = 120.0;
    static constexpr int bars = 8;
    static constexpr double defaultSampleRate = 48000.0;

    static juce::AudioBuffer<float> synthesise (double sampleRate = defaultSampleRate);
};
} // namespace quorl::render
