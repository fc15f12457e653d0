#include "SequencerGate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quorl::plugins::ombrel
{
namespace
{
    /** Steps since the song start at sample n; never decreases with n, since the tempo is positive. */
    std::int64_t stepsSinceStart (const SequencerClock& clock, int n) noexcept
    {
        const auto beat = clock.startBeat + (clock.beatsPerMinute / 60.0) * n / clock.sampleRate;
        // Far outside any song the position is meaningless; keep the arithmetic defined.
        return static_cast<std::int64_t> (juce::jlimit (-4.0e15, 4.0e15, std::floor (4.0 * beat)));
    }

    int stepIndex (std::int64_t steps, int length) noexcept
    {
        const auto index = static_cast<int> (steps % length);
        return index < 0 ? 0 : index;
    }

    /** The first sample after `first` and before `end` on a later step than `first`, or `end`. A binary
        search over the same per-sample arithmetic, so a step starts on exactly the sample it would
        start on if every sample were asked, at a few evaluations per step instead of one per sample. */
    int endOfStep (const SequencerClock& clock, int first, int end) noexcept
    {
        const auto steps = stepsSinceStart (clock, first);
        auto low = first, high = end; // the step holds at low; high is at or after its end
        while (high - low > 1)
        {
            const auto middle = low + (high - low) / 2;
            (stepsSinceStart (clock, middle) == steps ? low : high) = middle;
        }
        return high;
    }
} // namespace

int sequencerStepAt (const SequencerClock& clock, int length, int n) noexcept
{
    return stepIndex (stepsSinceStart (clock, n), length);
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

    // The glide goes sample by sample into a short run of gains; the blend then goes channel by
    // channel over plain arrays, which the compiler vectorises.
    constexpr int run = 256;
    std::array<float, run> gains;
    for (int start = 0; start < numSamples; start += run)
    {
        const auto count = juce::jmin (run, numSamples - start);
        const auto end = firstSample + start + count;
        for (int from = firstSample + start; from < end;)
        {
            const auto to = endOfStep (clock, from, end);
            const auto target = pattern.steps[static_cast<size_t> (sequencerStepAt (clock, length, from))] ? 1.0f : 0.0f;
            const auto runStart = firstSample + start;
            auto n = from;
            for (; n < to; ++n)
            {
                const auto next = gate + glide * (target - gate);
                gains[static_cast<size_t> (n - runStart)] = next;
                // A glide step that leaves the gate where it was leaves it there for the rest of the
                // step: the samples after it take the same value without the chain of operations.
                if (next == gate)
                {
                    ++n;
                    break;
                }
                gate = next;
            }
            std::fill (gains.begin() + (n - runStart), gains.begin() + (to - runStart), gate);
            from = to;
        }

        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto* w = wet.getChannelPointer (ch) + start;
            const auto* d = dry.getChannelPointer (ch) + start;
            for (size_t n = 0; n < static_cast<size_t> (count); ++n)
                w[n] = d[n] + (w[n] - d[n]) * gains[n];
        }
    }
}
} // namespace quorl::plugins::ombrel
