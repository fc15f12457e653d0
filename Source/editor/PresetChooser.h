#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace quorl::editor
{
/** The preset box. It shows the preset whose values are loaded, or "Custom" when none is, and its
    menu applies a preset even when it is the one shown, so a tweaked sound can be reset. */
class PresetChooser : public juce::ComboBox,
                      private juce::AudioProcessorParameter::Listener
{
public:
    explicit PresetChooser (QuorlAudioProcessor& processor);
    ~PresetChooser() override;

    /** What the box shows when the loaded values are no preset's. */
    static const juce::String customText;

    /** The menu as it opens now; the factory presets have the ids 1 ... 8. */
    juce::PopupMenu createMenu() const;

    /** Does what choosing the item with this id from the menu does. */
    void chooseItem (int itemId);

    /** Looks again which preset is loaded, when a parameter changed since the last look; the
        editor's timer calls it, as parameters may change on any thread. */
    void refreshIfParametersChanged();

    void showPopup() override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    void showLoadedPreset();

    QuorlAudioProcessor& audioProcessor;
    std::atomic<bool> parametersChanged { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetChooser)
};
} // namespace quorl::editor
