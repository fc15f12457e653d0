#include "SequencerGate.h"

#include <cmath>
#include <cstdint>

namespace quorl::plugins::ombrel
{
int sequencerStepAt (const SequencerClock& clock, int length, int n) noexcept
{
    const auto beat = clock.startBeat + (clock.beatsPerMinute / 60.0) * n / clock.sampleRate;
    // Far outside any song the position is meaningless; keep the arithmetic defined.
    const auto step = static_cast<std::int64_t> (juce::jlimit (-4.0e15, 4.0e15, std::floor (4.0 * beat)));
    const auto index = static_cast<int> (step % length);
    return index < 0 ? 0 : index;
}

void applySequencerGate (float& gate,
                         juce::dsp::AudioBlock<float> wet,
                         juce::dsp::AudioBlock<const float> dry,
                         int numSamples,
                         const SequencerPattern& pattern,
                         const SequencerClock& clock,
                         int firstSample)
{
    const auto glide = static_cast<float> (1.0 - std::exp (-1.0 / (clock.sampleRate * static_cast<double> (0.005f))));
    const auto length = juce::jlimit (1, static_cast<int> (pattern.steps.size()), pattern.length);
    const auto channels = juce::jmin (wet.getNumChannels(), dry.getNumChannels());

    for (int n = 0; n < numSamples; ++n)
    {
        const auto step = sequencerStepAt (clock, length, firstSample + n);
        const auto target = pattern.steps[static_cast<size_t> (step)] ? 1.0f : 0.0f;
        gate = gate + glide * (target - gate);

        for (size_t ch = 0; ch < channels; ++ch)
        {
            const auto d = dry.getSample (static_cast<int> (ch), n);
            wet.setSample (static_cast<int> (ch), n, d + (wet.getSample (static_cast<int> (ch), n) - d) * gate);
        }
    }
}
} // namespace quorl::plugins::ombrel
