#pragma once

// The half-band stages' arithmetic for the engine's kernels, included only by SaturationEngine.cpp:
// every function is forced inline so that each kernel compiles it with its own instructions.
#include "HalfBandFilters.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace quorl::plugins::ombrel::halfband
{
// Four floats that the compiler keeps in one vector register of whichever kind the kernel has.
using Vector = float __attribute__ ((vector_size (16)));

forcedinline Vector load (const Lanes& lanes) noexcept
{
    Vector v;
    std::memcpy (&v, lanes.lane.data(), sizeof v);
    return v;
}

forcedinline void store (Lanes& lanes, Vector v) noexcept
{
    std::memcpy (lanes.lane.data(), &v, sizeof v);
}

/** Four cascades of allpass sections side by side, as the framework computes each of them. */
template <int sections>
struct Cascades
{
    Vector alpha[sections], state[sections];

    Cascades (const std::array<Lanes, maxSections>& coefficients, const std::array<Lanes, maxSections>& states) noexcept
    {
        for (int s = 0; s < sections; ++s)
        {
            alpha[s] = load (coefficients[static_cast<size_t> (s)]);
            state[s] = load (states[static_cast<size_t> (s)]);
        }
    }

    forcedinline Vector run (Vector input) noexcept
    {
        for (int s = 0; s < sections; ++s)
        {
            // output = alpha x + v, v = x - alpha output: the framework's operations in its order.
            const auto output = alpha[s] * input + state[s];
            state[s] = input - alpha[s] * output;
            input = output;
        }
        return input;
    }

    /** Writes back the lanes of the channels that ran. */
    void save (std::array<Lanes, maxSections>& states, size_t channelCount) noexcept
    {
        for (int s = 0; s < sections; ++s)
            std::memcpy (states[static_cast<size_t> (s)].lane.data(), &state[s], sizeof (float) * 2 * channelCount);
    }
};

/** What the framework does to its sections' states after every block: any below 1e-8 in magnitude,
    and NaN, becomes 0. */
inline void snapToZero (LevelState& s, size_t channelCount) noexcept
{
    for (auto* sections : { &s.up, &s.down })
        for (auto& section : *sections)
            for (size_t lane = 0; lane < 2 * channelCount; ++lane)
                if (! (section.lane[lane] < -1.0e-8f || section.lane[lane] > 1.0e-8f))
                    section.lane[lane] = 0.0f;
}

/** The up filter of one stage: each channel's sample into both branches; out come the channel's two
    samples at twice the rate, lane by lane (channel 0 even, channel 0 odd, channel 1 even, channel 1 odd). */
template <int level>
struct UpStage : Cascades<upSections (level)>
{
    UpStage (const LevelCoefficients& k, const LevelState& s) noexcept : Cascades<upSections (level)> (k.up, s.up) {}

    forcedinline Vector step (float channel0, float channel1) noexcept
    {
        return this->run (Vector { channel0, channel0, channel1, channel1 });
    }
};

/** The down filter of one stage: each channel's even sample into the direct branch, its odd one into
    the delayed branch; out comes, in lanes 0 and 2, half the direct output plus the delayed output of
    the sample before, as the framework sums them. */
template <int level>
struct DownStage : Cascades<downSections (level)>
{
    Vector delayed;

    DownStage (const LevelCoefficients& k, const LevelState& s) noexcept
        : Cascades<downSections (level)> (k.down, s.down), delayed (load (s.downDelayed))
    {
    }

    forcedinline Vector step (Vector evenOddPairs) noexcept
    {
        const auto output = this->run (evenOddPairs);
        // Each channel's delayed-path lane moved beside its direct-path lane.
        const auto previous = __builtin_shufflevector (delayed, delayed, 1, 1, 3, 3);
        delayed = output;
        return (previous + output) * 0.5f;
    }

    void save (LevelState& s, size_t channelCount) noexcept
    {
        Cascades<downSections (level)>::save (s.down, channelCount);
        std::memcpy (s.downDelayed.lane.data(), &delayed, sizeof (float) * 2 * channelCount);
    }
};
} // namespace quorl::plugins::ombrel::halfband
