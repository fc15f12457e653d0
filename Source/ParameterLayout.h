#pragma once

#include "dsp/FloatParameterSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace quorl
{
inline constexpr int numSequencerSteps = 32;
inline constexpr int numParameters = 8 + numSequencerSteps;

/** The 40 parameters in the order hosts see them. */
std::vector<dsp::FloatParameterSpec> makeParameterSpecs();

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** "step0" ... "step31". */
juce::String stepParameterId (int index);
} // namespace quorl
