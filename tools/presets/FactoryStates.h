#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quorl::presetfiles
{
/** One factory preset as the plug-in itself stores it: a default instance with the preset's sound
    applied, saved through getStateInformation. */
struct FactoryState
{
    juce::String name;
    juce::MemoryBlock processorState;
    std::vector<float> values; ///< every parameter's value, in the catalogue's order
};

/** The eight factory presets, in the plug-in's own order. */
std::vector<FactoryState> makeFactoryStates();
} // namespace quorl::presetfiles
