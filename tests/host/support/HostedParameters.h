#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorl::test
{
/** A hosted plug-in's parameter by its display name; formats number and order them differently. */
inline juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}

/** The value the plug-in shows for the parameter, in its own units. */
inline float plainValue (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getText (parameter.getValue(), 64).getFloatValue();
}

/** Sets a parameter from text in its own units, as a host's generic editor does, so each format
    maps the value to its own normalised range. */
inline void setFromText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    parameter.setValueNotifyingHost (parameter.getValueForText (text));
}

/** Every plug-in parameter's display name, in the order the host lists them. */
inline juce::StringArray parameterNames (juce::AudioProcessor& plugin)
{
    juce::StringArray names;
    for (auto* parameter : plugin.getParameters())
        names.add (parameter->getName (64));
    return names;
}
} // namespace quorl::test
