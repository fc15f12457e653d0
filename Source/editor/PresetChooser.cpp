#include "PresetChooser.h"

#include "ParameterGesture.h"
#include "Theme.h"

#include <utility>

namespace quorl::editor
{
namespace
{
    void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, const plugins::ombrel::FactoryPreset& preset)
    {
        // The sound of the preset only: the step pattern is the user's and survives a preset change.
        const auto& settings = preset.settings;
        const std::pair<const char*, float> values[] {
            { "intensity", settings.intensity },
            { "tone", settings.tone },
            { "ghost", settings.ghost },
            { "incantation", settings.incantation ? 1.0f : 0.0f },
            { "outputTrim", settings.outputTrimDb },
            { "oversamplingMode", static_cast<float> (preset.oversamplingMode) },
        };

        for (const auto& [id, value] : values)
            if (auto* parameter = state.getParameter (id))
                writeAsGesture (*parameter, parameter->convertTo0to1 (value));
    }
} // namespace

PresetChooser::PresetChooser (QuorlAudioProcessor& processor) : audioProcessor (processor)
{
    addItemList (audioProcessor.factoryPresetNames, 1);
    setJustificationType (juce::Justification::centredLeft);
    setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::textColourId, inkColour);
    setColour (juce::PopupMenu::backgroundColourId, panelColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentHot.withAlpha (juce::uint8 { 0x29 }));
    setColour (juce::PopupMenu::highlightedTextColourId, inkColour);
    onChange = [this]
    {
        const auto index = getSelectedId() - 1;
        const auto& presets = plugins::ombrel::SaturationEngine::getFactoryPresets();
        if (index >= 0 && index < static_cast<int> (presets.size()))
            applyFactoryPreset (audioProcessor.valueTreeState, presets[static_cast<size_t> (index)]);
    };
    setSelectedId (1, juce::dontSendNotification);
}
} // namespace quorl::editor
