#pragma once

#include "PresetFileStamp.h"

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

    /** Removes exactly this preset file of the folder, and only while it is the version `shown`
        describes: what a user confirms is what goes. Fails as deletePreset does, or with "Preset
        file has changed since it was shown." */
    juce::Result deletePresetFile (const juce::File& file, const PresetFileStamp& shown);

    /** Every name here loads its own file. */
    juce::StringArray listPresetNames() const;

    juce::File getPresetFile (const juce::String& name) const;

    /** The file the name loads, existing or not: the one it maps to or, failing that, the one of
        the folder named so by hand. */
    juce::File findPresetFile (const juce::String& name) const;

    /** Keeps ASCII letters, digits, '-', '_' and inner spaces (as underscores), so a name can
        never reach outside the preset folder. */
    static juce::String sanitizePresetName (const juce::String& name);

private:
    bool isInFolder (const juce::File& file) const;

    juce::AudioProcessorValueTreeState& state;
    juce::File presetDirectory;
};
} // namespace quorl::presets
