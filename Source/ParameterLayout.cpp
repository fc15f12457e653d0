/*
 * Turns the parameter catalogue into the list hosts see and defines how raw floats are read as
 * sound values. parameterSpecs() expands the single step row into one row per step on first use
 * and keeps the result for the life of the program. createParameterLayout() and soundValueOf()
 * walk that same list, so the ids and their order agree between them.
 */
#include "ParameterLayout.h"

#include <array>
#include <cmath>
#include <string>

namespace quorl
{
juce::String stepParameterId (int index)
{
    return asText (plugins::ombrel::sequencerStep.id) + juce::String (index);
}

bool readsAsOn (float value) noexcept
{
    return value > 0.5f;
}

int readsAsWhole (float value) noexcept
{
    // The clamp comes first because converting a float beyond int's range is undefined. With
    // default rounding 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int> (std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, value)));
}

juce::String asText (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

float soundValueOf (const juce::String& paramId, float value)
{
    using plugins::ombrel::ParameterKind;
    for (const auto& spec : parameterSpecs())
    {
        if (asText (spec.id) != paramId)
            continue;
        if (spec.kind == ParameterKind::onOff)
            return readsAsOn (value) ? 1.0f : 0.0f;
        if (spec.kind == ParameterKind::choice || spec.kind == ParameterKind::count)
            return static_cast<float> (readsAsWhole (value));
        break;
    }
    return value;
}

const std::vector<plugins::ombrel::ParameterRow>& parameterSpecs()
{
    // The steps' texts, made once and kept for the rows to point into.
    static const auto stepTexts = []
    {
        const auto& step = plugins::ombrel::sequencerStep;
        std::array<std::string, 3 * numSequencerSteps> texts;
        for (int i = 0; i < numSequencerSteps; ++i)
        {
            // Ids keep the zero-based index, while the texts people read count from 1.
            const auto number = std::to_string (i + 1);
            texts[size_t (3 * i)] = std::string (step.id) + std::to_string (i);
            texts[size_t (3 * i + 1)] = std::string (step.name) + number;
            texts[size_t (3 * i + 2)] = "sequencer step " + number + ": " + std::string (step.meaning);
        }
        return texts;
    }();

    static const auto specs = []
    {
        std::vector<plugins::ombrel::ParameterRow> all (std::begin (plugins::ombrel::mainParameters),
                                                        std::end (plugins::ombrel::mainParameters));
        for (int i = 0; i < numSequencerSteps; ++i)
        {
            auto row = plugins::ombrel::sequencerStep;
            // The row points into the static stepTexts, which is therefore built first; for i = 2
            // the three texts sit at 6, 7 and 8.
            row.id = stepTexts[size_t (3 * i)];
            row.name = stepTexts[size_t (3 * i + 1)];
            row.meaning = stepTexts[size_t (3 * i + 2)];
            all.push_back (row);
        }
        return all;
    }();
    return specs;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& spec : parameterSpecs())
    {
        // Interval 0 leaves values unquantised, so switches and choices are floats too and need
        // readsAsOn() or readsAsWhole().
        parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { asText (spec.id), 1 },
            asText (spec.name),
            juce::NormalisableRange<float> { spec.minValue, spec.maxValue, 0.0f, spec.skew, false },
            spec.defaultValue));
    }

    return { parameters.begin(), parameters.end() };
}
} // namespace quorl
