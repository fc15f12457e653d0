#pragma once

#include "dsp/ParameterCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace quorl
{
inline constexpr int numSequencerSteps = plugins::ombrel::sequencerStepCount;
inline constexpr int numParameters = plugins::ombrel::numParameters;

/** Every parameter of the catalogue, the steps spelt out, in the order hosts see them. */
const std::vector<plugins::ombrel::ParameterRow>& parameterSpecs();

/** A catalogue text as the framework takes it. */
juce::String asText (std::string_view text);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** "step0" ... "step31". */
juce::String stepParameterId (int index);

/** The on/off parameters sound on above one half. */
bool readsAsOn (float value) noexcept;

/** The choices and the step count sound as the nearest whole number, halves to even. */
int readsAsWhole (float value) noexcept;

/** A parameter's value as the sound reads it, so that two values that sound alike compare equal. */
float soundValueOf (const juce::String& paramId, float value);
} // namespace quorl
