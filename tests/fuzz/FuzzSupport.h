#pragma once

#include "PluginProcessor.h"

#include <cmath>
#include <cstdlib>

namespace quorl::fuzz
{
/** JUCE's message manager, set up once for the whole fuzzing run and never torn down: libFuzzer
    leaves through exit(), where JUCE's own statics may already be gone. */
inline void initialiseJuce()
{
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

/** One processor for the whole run, kept alive for the same reason. */
inline QuorlAudioProcessor& sharedProcessor()
{
    static auto* processor = new QuorlAudioProcessor();
    return *processor;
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
