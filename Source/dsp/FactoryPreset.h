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
} // namespace quorl::plugins::ombrel
