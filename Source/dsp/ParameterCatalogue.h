#pragma once

#include "SequencerSteps.h"

#include <array>
#include <iterator>
#include <string_view>

namespace quorl::plugins::ombrel
{
/** How the sound reads a parameter's value. */
enum class ParameterKind
{
    continuous,
    onOff,  ///< on above one half
    choice, ///< the nearest whole number, halves to even: one of a few settings
    count,  ///< the nearest whole number, halves to even: how many
};

/** One parameter as every part of the system knows it: hosts (id, name, range, default, skew), the
    sound (kind), and the render tool's listing (meaning). */
struct ParameterRow
{
    std::string_view id;
    std::string_view name;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    float skew = 1.0f;
    ParameterKind kind = ParameterKind::continuous;
    std::string_view meaning;
    std::array<std::string_view, 3> choices {}; ///< a choice's settings, from minValue up
};

/** The parameters before the sequencer's steps, in the order hosts see them. A choice's settings
    are the whole numbers of its range. */
inline constexpr ParameterRow mainParameters[] {
    { "intensity", "Intensity", 0.0f, 1.0f, 0.32f, 0.7f, ParameterKind::continuous, "drive into the saturation" },
    { "tone", "Tone", -1.0f, 1.0f, -0.12f, 1.0f, ParameterKind::continuous, "tilt before the saturation: below 0 darker, above 0 brighter" },
    { "ghost", "Ghost", 0.0f, 1.0f, 0.0f, 1.0f, ParameterKind::continuous, "level of the ghost echo voice" },
    { "incantation", "Incantation", 0.0f, 1.0f, 0.0f, 1.0f, ParameterKind::onOff, "level compensation: 1 on, 0 off" },
    { "outputTrim", "Output Trim", -18.0f, 12.0f, 0.0f, 1.0f, ParameterKind::continuous, "output gain in dB" },
    { "oversamplingMode", "Oversampling", 0.0f, 2.0f, 1.0f, 1.0f, ParameterKind::choice, "0 = 2x, 1 = 4x, 2 = 8x oversampling",
      { "2x", "4x", "8x" } },
    { "sequencerEnabled", "Sequencer Enable", 0.0f, 1.0f, 0.0f, 1.0f, ParameterKind::onOff,
      "1 gates between processed and dry signal in time with the host" },
    { "sequencerLength", "Sequencer Length", 4.0f, 32.0f, 16.0f, 1.0f, ParameterKind::count, "steps in the sequencer's pattern" },
};

/** Every step of the pattern after them: "step0" to "step31", named "Step 1" to "Step 32", each
    meaning "sequencer step 1: 1 processed, 0 dry" and so on. */
inline constexpr ParameterRow sequencerStep { "step", "Step ", 0.0f, 1.0f, 0.0f, 1.0f, ParameterKind::onOff, "1 processed, 0 dry" };

inline constexpr int numMainParameters = static_cast<int> (std::size (mainParameters));
inline constexpr int numParameters = numMainParameters + sequencerStepCount;

/** Where a main parameter stands in the order hosts see; -1 for none. */
constexpr int mainParameterIndex (std::string_view id)
{
    for (int i = 0; i < numMainParameters; ++i)
        if (mainParameters[i].id == id)
            return i;
    return -1;
}

/** A main parameter's row, for use as a constant: an id there is not fails to compile. */
constexpr const ParameterRow& mainParameter (std::string_view id) { return mainParameters[mainParameterIndex (id)]; }
} // namespace quorl::plugins::ombrel
