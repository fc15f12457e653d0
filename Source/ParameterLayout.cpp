#include "ParameterLayout.h"

#include <cmath>

namespace quorl
{
juce::String stepParameterId (int index)
{
    return "step" + juce::String (index);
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
    if (paramId == "incantation" || paramId == "sequencerEnabled" || paramId.startsWith ("step"))
        return readsAsOn (value) ? 1.0f : 0.0f;
    if (paramId == "oversamplingMode" || paramId == "sequencerLength")
        return static_cast<float> (readsAsWhole (value));
    return value;
}

std::vector<dsp::FloatParameterSpec> makeParameterSpecs()
{
    std::vector<dsp::FloatParameterSpec> specs {
        { "intensity", "Intensity", 0.0f, 1.0f, 0.32f, 0.7f },
        { "tone", "Tone", -1.0f, 1.0f, -0.12f, 1.0f },
        { "ghost", "Ghost", 0.0f, 1.0f, 0.0f, 1.0f },
        { "incantation", "Incantation", 0.0f, 1.0f, 0.0f, 1.0f },
        { "outputTrim", "Output Trim", -18.0f, 12.0f, 0.0f, 1.0f },
        { "oversamplingMode", "Oversampling", 0.0f, 2.0f, 1.0f, 1.0f },
        { "sequencerEnabled", "Sequencer Enable", 0.0f, 1.0f, 0.0f, 1.0f },
        { "sequencerLength", "Sequencer Length", 4.0f, 32.0f, 16.0f, 1.0f },
    };

    for (int i = 0; i < numSequencerSteps; ++i)
        specs.push_back ({ stepParameterId (i), "Step " + juce::String (i + 1), 0.0f, 1.0f, 0.0f, 1.0f });

    return specs;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& spec : makeParameterSpecs())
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
