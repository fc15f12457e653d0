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

/** The value a parameter shows at a normalised position, in its own units. An LV2 host shows a
    switch as On or Off and a choice by its settings' names, counted from 0. */
inline float numberAt (const juce::AudioProcessorParameter& parameter, float position)
{
    const auto text = parameter.getText (position, 64);
    if (parameter.isBoolean())
        return text == "On" ? 1.0f : 0.0f;
    if (const auto settings = parameter.getAllValueStrings(); settings.contains (text))
        return static_cast<float> (settings.indexOf (text));
    return text.getFloatValue();
}

/** The value the plug-in shows for the parameter, in its own units. */
inline float plainValue (const juce::AudioProcessorParameter& parameter)
{
    return numberAt (parameter, parameter.getValue());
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
