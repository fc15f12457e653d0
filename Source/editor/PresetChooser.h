#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorl::editor
{
/** The preset box: lists the factory presets and applies the one the user picks. */
class PresetChooser : public juce::ComboBox
{
public:
    explicit PresetChooser (QuorlAudioProcessor& processor);

private:
    QuorlAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetChooser)
};
} // namespace quorl::editor
