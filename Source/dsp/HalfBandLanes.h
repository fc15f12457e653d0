#pragma once

// The half-band stages' arithmetic for the engine's kernels, included only by SaturationEngine.cpp:
// every function is forced inline so that each kernel compiles it with its own instructions.
#include "HalfBandFilters.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <utility>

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

/** Writes back the lanes of the channels that ran. */
forcedinline void store (Lanes& lanes, Vector v, size_t channelCount) noexcept
{
    std::memcpy (lanes.lane.data(), &v, sizeof (float) * 2 * channelCount);
}

/** Four cascades of allpass sections side by side, as the framework computes each of them. */
template <int sections>
struct Cascades
{
    Vector alpha[sections], state[sections];

    Cascades() = default;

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

    void save (std::array<Lanes, maxSections>& states, size_t channelCount) noexcept
    {
        for (int s = 0; s < sections; ++s)
            store (states[static_cast<size_t> (s)], state[s], channelCount);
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

/** The up filter's input: each channel's sample into both branches. */
forcedinline Vector upInput (float channel0, float channel1) noexcept
{
    return Vector { channel0, channel0, channel1, channel1 };
}

/** The down filter's sum: in lanes 0 and 2, half the direct output plus the delayed output of the
    sample before, as the framework sums them; `delayed` keeps this sample's outputs for the next. */
forcedinline Vector sumDownOutput (Vector& delayed, Vector output) noexcept
{
    // Each channel's delayed-path lane moved beside its direct-path lane.
    const auto previous = __builtin_shufflevector (delayed, delayed, 1, 1, 3, 3);
    delayed = output;
    return (previous + output) * 0.5f;
}

/** The up filter of one stage: each channel's sample into both branches; out come the channel's two
    samples at twice the rate, lane by lane (channel 0 even, channel 0 odd, channel 1 even, channel 1 odd). */
template <int level>
struct UpStage : Cascades<upSections (level)>
{
    UpStage (const LevelCoefficients& k, const LevelState& s) noexcept : Cascades<upSections (level)> (k.up, s.up) {}

    forcedinline Vector step (Vector input) noexcept { return this->run (input); }

    void save (LevelState& s, size_t channelCount) noexcept { Cascades<upSections (level)>::save (s.up, channelCount); }
};

/** The down filter of one stage: each channel's even sample into the direct branch, its odd one into
    the delayed branch; out comes the sum of sumDownOutput. */
template <int level>
struct DownStage : Cascades<downSections (level)>
{
    Vector delayed;

    DownStage (const LevelCoefficients& k, const LevelState& s) noexcept
        : Cascades<downSections (level)> (k.down, s.down), delayed (load (s.downDelayed))
    {
    }

    forcedinline Vector step (Vector evenOddPairs) noexcept { return sumDownOutput (delayed, this->run (evenOddPairs)); }

    void save (LevelState& s, size_t channelCount) noexcept
    {
        Cascades<downSections (level)>::save (s.down, channelCount);
        store (s.downDelayed, delayed, channelCount);
    }
};

/** A stage's up and down filters, for the samples where both run. For two channels each direction
    fills a vector of its own. For one, each uses two lanes, so both share one vector and one
    instruction advances both: half the filters' arithmetic. The shorter cascade then starts with
    sections of coefficient 1, which with a state of 0 pass a sample through exactly. */
template <int level, size_t channelCount>
struct UpAndDownStage
{
    UpStage<level> up;
    DownStage<level> down;

    UpAndDownStage (const LevelCoefficients& k, const LevelState& s) noexcept : up (k, s), down (k, s) {}

    /** The up filter's output, as UpStage::step gives it, and the down filter's, as DownStage::step does. */
    forcedinline std::pair<Vector, Vector> step (Vector upIn, Vector downIn) noexcept { return { up.step (upIn), down.step (downIn) }; }

    void save (LevelState& s) noexcept
    {
        up.save (s, channelCount);
        down.save (s, channelCount);
    }
};

template <int level>
struct UpAndDownStage<level, 1>
{
    static constexpr int sections = std::max (upSections (level), downSections (level));

    Cascades<sections> cascades;
    Vector delayed;

    UpAndDownStage (const LevelCoefficients& k, const LevelState& s) noexcept : delayed (load (s.downDelayed))
    {
        const Vector passAlpha { 1.0f, 1.0f, 1.0f, 1.0f }, passState {};
        for (int i = 0; i < sections; ++i)
        {
            const auto up = upSection (i), down = downSection (i);
            cascades.alpha[i] = join (up < 0 ? passAlpha : load (k.up[static_cast<size_t> (up)]),
                                      down < 0 ? passAlpha : load (k.down[static_cast<size_t> (down)]));
            cascades.state[i] = join (up < 0 ? passState : load (s.up[static_cast<size_t> (up)]),
                                      down < 0 ? passState : load (s.down[static_cast<size_t> (down)]));
        }
    }

    forcedinline std::pair<Vector, Vector> step (Vector upIn, Vector downIn) noexcept
    {
        const auto samples = cascades.run (join (upIn, downIn));
        // The up filter's lanes stay where UpStage keeps them. Lanes 2 and 3 stand where a second
        // channel would; with one channel, nothing computed from them is kept.
        return { samples, sumDownOutput (delayed, downHalf (samples)) };
    }

    void save (LevelState& s) noexcept
    {
        for (int i = 0; i < sections; ++i)
        {
            if (const auto up = upSection (i); up >= 0)
                store (s.up[static_cast<size_t> (up)], cascades.state[i], 1);
            if (const auto down = downSection (i); down >= 0)
                store (s.down[static_cast<size_t> (down)], downHalf (cascades.state[i]), 1);
        }
        store (s.downDelayed, delayed, 1);
    }

private:
    // Each direction's own section for section i of the shared cascade, or -1 for a passing one.
    static constexpr int upSection (int i) { return i - (sections - upSections (level)); }
    static constexpr int downSection (int i) { return i - (sections - downSections (level)); }

    // The channel's up lanes in lanes 0 and 1, its down lanes in 2 and 3.
    static forcedinline Vector join (Vector up, Vector down) noexcept { return __builtin_shufflevector (up, down, 0, 1, 4, 5); }
    static forcedinline Vector downHalf (Vector both) noexcept { return __builtin_shufflevector (both, both, 2, 3, 2, 3); }
};
} // namespace quorl::plugins::ombrel::halfband
