#pragma once

#include "Settings.h"

#include <juce_core/juce_core.h>

#include <array>

namespace quorl::plugins::ombrel
{
struct FactoryPreset
{
    juce::String name;
    Settings settings;
    int oversamplingMode = 1;
    bool sequencerEnabled = false;
    int sequencerLength = 16;
    std::array<bool, 32> steps {};
};

/** The eight factory presets, in the order the editor lists them. Free of the engine so the render
    tool reads the very same table. */
const std::array<FactoryPreset, 8>& factoryPresets();
} // namespace quorl::plugins::ombrel
