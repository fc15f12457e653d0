#pragma once

#include <array>
#include <cstddef>

namespace quorl::plugins::ombrel::halfband
{
/** The framework's half-band polyphase IIR oversampling at maximum quality (juce::dsp::Oversampling
    with filterHalfBandPolyphaseIIR), taken apart so that the engine can run it in its own pieces:
    the same coefficients and the same operations per channel, with the two channels and the two
    branches of a stage side by side in the lanes of one vector. Level 0 is the stage between the
    host rate and twice it, level 1 the one above, level 2 the top of 8x. */
constexpr int numLevels = 3;
constexpr int maxSections = 4;

/** The allpass sections of each cascade, as the framework's design gives them at maximum quality. */
struct Shape
{
    int upDirect, upDelayed, downDirect, downDelayed;
};
constexpr std::array<Shape, numLevels> shapes { { { 4, 3, 3, 3 }, { 3, 2, 2, 2 }, { 2, 2, 2, 1 } } };

/** The sections in each direction's vector: its direct path's, since the design gives the direct path
    the first of every two sections and so never fewer than the delayed path. */
constexpr int upSections (int level) { return shapes[static_cast<size_t> (level)].upDirect; }
constexpr int downSections (int level) { return shapes[static_cast<size_t> (level)].downDirect; }

/** One value per lane: channel 0 direct path, channel 0 delayed path, channel 1 direct, channel 1 delayed. */
struct alignas (16) Lanes
{
    std::array<float, 4> lane;
};

/** A stage's coefficients, section by section. A cascade shorter than the longest in its vector
    starts with sections of coefficient 1, which with a state of 0 pass a sample through exactly. */
struct LevelCoefficients
{
    std::array<Lanes, maxSections> up, down;
};

/** What a stage carries from sample to sample: each section's state, and the down filter's last
    delayed-path output (in lanes 1 and 3), which the next output sample adds in. */
struct LevelState
{
    std::array<Lanes, maxSections> up {}, down {};
    Lanes downDelayed {};
};

/** The framework's design, taken once; the same for every instance. */
const std::array<LevelCoefficients, numLevels>& coefficients();
} // namespace quorl::plugins::ombrel::halfband
