#include "PresetChooser.h"

#include "ParameterGesture.h"
#include "Theme.h"

#include <array>
#include <cmath>
#include <utility>

namespace quorl::editor
{
namespace
{
    using FactoryPreset = plugins::ombrel::FactoryPreset;

    const auto& factoryPresets() { return plugins::ombrel::SaturationEngine::getFactoryPresets(); }

    int factoryIndexOf (int itemId)
    {
        const auto index = itemId - 1;
        return index >= 0 && index < static_cast<int> (factoryPresets().size()) ? index : -1;
    }

    /** The sound of a factory preset, in the order it is written. The step pattern is the user's
        and survives a preset change, so it is not part of it. */
    std::array<std::pair<const char*, float>, 6> soundOf (const FactoryPreset& preset)
    {
        const auto& settings = preset.settings;
        return { { { "intensity", settings.intensity },
                   { "tone", settings.tone },
                   { "ghost", settings.ghost },
                   { "incantation", settings.incantation ? 1.0f : 0.0f },
                   { "outputTrim", settings.outputTrimDb },
                   { "oversamplingMode", static_cast<float> (preset.oversamplingMode) } } };
    }

    /** True when the parameter holds the value, within what a host's normalised round trip changes. */
    bool holds (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);
        if (parameter == nullptr)
            return true;

        const auto& range = parameter->getNormalisableRange();
        const auto current = parameter->convertFrom0to1 (parameter->getValue());
        return std::abs (current - range.snapToLegalValue (value)) <= 1.0e-4f * (range.end - range.start);
    }

    bool isLoaded (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset)
    {
        for (const auto& [id, value] : soundOf (preset))
            if (! holds (state, id, value))
                return false;
        return true;
    }
} // namespace

const juce::String PresetChooser::customText { "Custom" };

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

    // Selections made with the keyboard arrive here; the menu goes through chooseItem.
    onChange = [this]
    {
        if (factoryIndexOf (getSelectedId()) >= 0)
            chooseItem (getSelectedId());
    };

    for (auto* parameter : audioProcessor.getParameters())
        parameter->addListener (this);

    showLoadedPreset();
}

PresetChooser::~PresetChooser()
{
    for (auto* parameter : audioProcessor.getParameters())
        parameter->removeListener (this);
}

juce::PopupMenu PresetChooser::createMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < audioProcessor.factoryPresetNames.size(); ++i)
        menu.addItem (i + 1, audioProcessor.factoryPresetNames[i], true, getSelectedId() == i + 1);
    return menu;
}

void PresetChooser::chooseItem (int itemId)
{
    const auto index = factoryIndexOf (itemId);
    if (index < 0)
        return;

    auto& state = audioProcessor.valueTreeState;
    for (const auto& [id, value] : soundOf (factoryPresets()[static_cast<size_t> (index)]))
        if (auto* parameter = state.getParameter (id))
            writeAsGesture (*parameter, parameter->convertTo0to1 (value));

    setSelectedId (itemId, juce::dontSendNotification);
}

void PresetChooser::refreshIfParametersChanged()
{
    if (parametersChanged.exchange (false))
        showLoadedPreset();
}

void PresetChooser::showLoadedPreset()
{
    auto& state = audioProcessor.valueTreeState;
    const auto& presets = factoryPresets();

    // The preset shown keeps its place while it is loaded, even where another one matches as well.
    if (const auto shown = factoryIndexOf (getSelectedId()); shown >= 0 && isLoaded (state, presets[static_cast<size_t> (shown)]))
        return;

    for (size_t i = 0; i < presets.size(); ++i)
        if (isLoaded (state, presets[i]))
            return setSelectedId (static_cast<int> (i) + 1, juce::dontSendNotification);

    setText (customText, juce::dontSendNotification);
}

void PresetChooser::showPopup()
{
    auto menu = createMenu();
    menu.setLookAndFeel (&getLookAndFeel());

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withItemThatMustBeVisible (getSelectedId())
                             .withInitiallySelectedItem (getSelectedId())
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (getHeight());

    // The framework's own box ignores a choice of the item shown; this one applies it again.
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<PresetChooser> (this)] (int result)
    {
        if (safeThis == nullptr)
            return;
        safeThis->hidePopup();
        if (result != 0)
            safeThis->chooseItem (result);
    });
}

void PresetChooser::parameterValueChanged (int, float)
{
    parametersChanged.store (true);
}

void PresetChooser::parameterGestureChanged (int, bool) {}
} // namespace quorl::editor
