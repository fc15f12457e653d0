/*
 * Finds one of SaturationEngine's factory presets by its trimmed name in any letter case, and
 * joins their names, each in double quotes, into one comma-separated line.
 */
#include "FactoryPresetNames.h"

#include <dsp/SaturationEngine.h>

namespace quorl::render
{
const FactoryPreset* findFactoryPreset (const juce::String& name)
{
    for (const auto& preset : plugins::ombrel::SaturationEngine::getFactoryPresets())
        if (name.trim().equalsIgnoreCase (preset.name))
            return &preset;

    return nullptr;
}

juce::String listFactoryPresetNames()
{
    juce::StringArray names;
    for (const auto& preset : plugins::ombrel::SaturationEngine::getFactoryPresets())
        names.add ("\"" + preset.name + "\"");

    return names.joinIntoString (", ");
}
} // namespace quorl::render
