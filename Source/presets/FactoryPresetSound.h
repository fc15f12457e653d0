#pragma once

#include "ParameterGesture.h"
#include "ParameterLayout.h"
#include "dsp/FactoryPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <string_view>
#include <utility>

namespace quorl::presets
{
/** The six parameter values that make a factory preset's sound, by identifier, in the order they are
    written. The step pattern is the user's and survives a preset change, so it is not part of it. */
inline std::array<std::pair<std::string_view, float>, 6> factoryPresetSound (const quorl::plugins::ombrel::FactoryPreset& preset)
{
    using quorl::plugins::ombrel::mainParameter;
    // Constants, so that an id the catalogue lacks fails to compile.
    constexpr auto intensity = mainParameter ("intensity").id;
    constexpr auto tone = mainParameter ("tone").id;
    constexpr auto ghost = mainParameter ("ghost").id;
    constexpr auto incantation = mainParameter ("incantation").id;
    constexpr auto outputTrim = mainParameter ("outputTrim").id;
    constexpr auto oversamplingMode = mainParameter ("oversamplingMode").id;

    const auto& settings = preset.settings;
    return { { { intensity, settings.intensity },
               { tone, settings.tone },
               { ghost, settings.ghost },
               { incantation, settings.incantation ? 1.0f : 0.0f },
               { outputTrim, settings.outputTrimDb },
               { oversamplingMode, static_cast<float> (preset.oversamplingMode) } } };
}

/** Sets the preset's sound, each write a change gesture of its own so a host records every one. */
inline void applyFactoryPresetSound (juce::AudioProcessorValueTreeState& state,
                                     const quorl::plugins::ombrel::FactoryPreset& preset)
{
    for (const auto& [id, value] : factoryPresetSound (preset))
        if (auto* parameter = state.getParameter (asText (id)))
            writeAsGesture (*parameter, parameter->convertTo0to1 (value));
}
} // namespace quorl::presets
