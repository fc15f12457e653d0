#pragma once

#include <juce_core/juce_core.h>

namespace quorl::dsp
{
/** One row of the parameter catalogue: everything a float parameter needs to be created. */
struct FloatParameterSpec
{
    juce::String paramId;
    juce::String name;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    float skew = 1.0f;
};
} // namespace quorl::dsp
