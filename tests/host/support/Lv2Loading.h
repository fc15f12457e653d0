#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quorl::test
{
/** Loads the plug-in of an LV2 bundle through JUCE's LV2 host (its own copy of lilv), the way an LV2
    host scans a bundle and instantiates what it declares. Null, with the reason in `error`, on failure. */
inline std::unique_ptr<juce::AudioPluginInstance> loadLv2Plugin (const juce::File& bundle, double sampleRate,
                                                                 int blockSize, juce::String& error)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "no LV2 plug-in in " + bundle.getFullPathName();
        return nullptr;
    }

    return format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);
}
} // namespace quorl::test
