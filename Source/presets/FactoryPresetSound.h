#pragma once

#include "dsp/FactoryPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

namespace quorl::presets
{
/** Sets the six parameters that make a factory preset's sound, each write a change gesture of its
    own so a host records every one. The step pattern is the user's and survives a preset change. */
inline void applyFactoryPresetSound (juce::AudioProcessorValueTreeState& state,
                                     const quorl::plugins::ombrel::FactoryPreset& preset)
{
    const auto& settings = preset.settings;
    const std::pair<const char*, float> values[] {
        { "intensity", settings.intensity },
        { "tone", settings.tone },
        { "ghost", settings.ghost },
        { "incantation", settings.incantation ? 1.0f : 0.0f },
        { "outputTrim", settings.outputTrimDb },
        { "oversamplingMode", static_cast<float> (preset.oversamplingMode) },
    };

    for (const auto& [id, value] : values)
    {
        if (auto* parameter = state.getParameter (id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            parameter->endChangeGesture();
        }
    }
}
} // namespace quorl::presets
