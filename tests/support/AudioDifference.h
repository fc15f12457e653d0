/*
 * Reduces two buffers of the same shape to one number, the worst sample error over all channels,
 * for checks against a tolerance.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

namespace quorl::test
{
/** The largest absolute sample difference; infinite when the shapes differ. */
inline float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Checked first, because the loops take their bounds from a alone and index b with them.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    auto largest = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int n = 0; n < a.getNumSamples(); ++n)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, n) - b.getSample (channel, n)));

    return largest;
}
} // namespace quorl::test
