#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorl::presets
{
/** User presets: one XML file per preset, directly inside one folder. */
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& state, juce::File presetDirectory);

    /** Fails when the name keeps no allowed character at all. */
    juce::Result savePreset (const juce::String& name);

    /** Reads the file the name maps to or, failing that, a file the user named so by hand. */
    juce::Result loadPreset (const juce::String& name);

    /** The tree a preset file holds, as written, without applying it: loadPreset's reading and
        its failures, for looking at a preset's values. */
    juce::Result readPreset (const juce::String& name, juce::ValueTree& tree) const;

    /** Removes the file the name loads: fails with "Preset file does not exist." or "Could not
        delete preset file.". */
    juce::Result deletePreset (const juce::String& name);

    /** Every name here loads its own file. */
    juce::StringArray listPresetNames() const;

    juce::File getPresetFile (const juce::String& name) const;

    /** Keeps ASCII letters, digits, '-', '_' and inner spaces (as underscores), so a name can
        never reach outside the preset folder. */
    static juce::String sanitizePresetName (const juce::String& name);

private:
    juce::File findPresetFile (const juce::String& name) const;

    juce::AudioProcessorValueTreeState& state;
    juce::File presetDirectory;
};
} // namespace quorl::presets
