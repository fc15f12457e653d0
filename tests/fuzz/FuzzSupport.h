#pragma once

#include "PluginProcessor.h"

#include <cmath>
#include <cstdlib>

namespace quorl::fuzz
{
/** JUCE's message manager, set up once for the whole fuzzing run. */
inline void initialiseJuce()
{
    static const juce::ScopedJuceInitialiser_GUI juce;
}

/** Every parameter must stay a finite number inside its range, whatever was loaded. */
inline void checkParameters (QuorlAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto value = ranged->convertFrom0to1 (ranged->getValue());
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite (value) || value < range.start || value > range.end)
            std::abort();
    }
}
} // namespace quorl::fuzz
