#pragma once

#include "ParameterCatalogue.h"

#include <juce_core/juce_core.h>

namespace quorl::dsp
{
/** One parameter of the catalogue, steps included, with its texts as the framework takes them. */
struct FloatParameterSpec
{
    juce::String paramId;
    juce::String name;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    float skew = 1.0f;
    plugins::ombrel::ParameterKind kind = plugins::ombrel::ParameterKind::continuous;
    juce::String meaning; ///< one line, as the render tool lists it
};
} // namespace quorl::dsp
