#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace quorl::test
{
/** A sine on every channel, each channel a quarter turn on from the last, so that channels
    swapped or mixed show. */
inline juce::AudioBuffer<float> makeSine (int channels, int numSamples, double sampleRate, double frequency, float amplitude)
{
    juce::AudioBuffer<float> audio (channels, numSamples);
    for (int channel = 0; channel < channels; ++channel)
        for (int n = 0; n < numSamples; ++n)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequency * n / sampleRate
                               + 0.5 * juce::MathConstants<double>::pi * channel;
            audio.setSample (channel, n, amplitude * static_cast<float> (std::sin (phase)));
        }
    return audio;
}
} // namespace quorl::test
