#pragma once

#include "SequencerSteps.h"
#include "Settings.h"

#include <juce_core/juce_core.h>

#include <array>

namespace quorl::plugins::ombrel
{
/** A row of the factory preset table. The sequencer fields are part of the row; choosing a preset
    sets only its sound, since the pattern is the user's own and outlives a change of preset. */
struct FactoryPreset
{
    juce::String name;
    Settings settings;
    int oversamplingMode = 1;
    bool sequencerEnabled = false;
    int sequencerLength = 16;
    std::array<bool, sequencerStepCount> steps {};
};
} // namespace quorl::plugins::ombrel
