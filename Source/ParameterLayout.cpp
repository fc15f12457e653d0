#include "ParameterLayout.h"

#include <cmath>

namespace quorl
{
juce::String stepParameterId (int index)
{
    const auto prefix = plugins::ombrel::sequencerStep.id;
    return juce::String (prefix.data(), prefix.size()) + juce::String (index);
}

bool readsAsOn (float value) noexcept
{
    return value > 0.5f;
}

int readsAsWhole (float value) noexcept
{
    return static_cast<int> (std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, value)));
}

float soundValueOf (const juce::String& paramId, float value)
{
    using plugins::ombrel::ParameterKind;
    for (const auto& spec : parameterSpecs())
    {
        if (spec.paramId != paramId)
            continue;
        if (spec.kind == ParameterKind::onOff)
            return readsAsOn (value) ? 1.0f : 0.0f;
        if (spec.kind == ParameterKind::choice || spec.kind == ParameterKind::count)
            return static_cast<float> (readsAsWhole (value));
        break;
    }
    return value;
}

const std::vector<dsp::FloatParameterSpec>& parameterSpecs()
{
    static const auto specs = []
    {
        const auto text = [] (std::string_view view) { return juce::String (view.data(), view.size()); };
        const auto specFor = [&] (const plugins::ombrel::ParameterRow& row, const juce::String& id, const juce::String& name,
                                  const juce::String& meaning)
        { return dsp::FloatParameterSpec { id, name, row.minValue, row.maxValue, row.defaultValue, row.skew, row.kind, meaning }; };

        std::vector<dsp::FloatParameterSpec> all;
        for (const auto& row : plugins::ombrel::mainParameters)
            all.push_back (specFor (row, text (row.id), text (row.name), text (row.meaning)));

        const auto& step = plugins::ombrel::sequencerStep;
        for (int i = 0; i < numSequencerSteps; ++i)
            all.push_back (specFor (step, stepParameterId (i), text (step.name) + juce::String (i + 1),
                                    "sequencer step " + juce::String (i + 1) + ": " + text (step.meaning)));
        return all;
    }();
    return specs;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& spec : parameterSpecs())
    {
        parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { spec.paramId, 1 },
            spec.name,
            juce::NormalisableRange<float> { spec.minValue, spec.maxValue, 0.0f, spec.skew, false },
            spec.defaultValue));
    }

    return { parameters.begin(), parameters.end() };
}
} // namespace quorl
