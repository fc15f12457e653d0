/*
 * Loads a VST3 bundle through JUCE and readies the instance for playback. loadPlugin() checks the
 * bundle on disk, lets JUCE scan it and creates the first type found; preparePlugin() then settles
 * the channel layout before the rate and block size.
 */
#include "PluginHost.h"

#include "PluginFactoryInfo.h"

namespace quorl::hosting
{
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error)
{
    if (! bundle.isDirectory())
    {
        error = bundle.exists() ? "not a VST3 bundle (not a folder)" : "no such bundle";
        return nullptr;
    }

    // Checked ahead of the scan, which would only return an empty list. The error can so name the
    // missing architecture, such as "x86_64-linux".
    if (! getModuleBinary (bundle).existsAsFile())
    {
        error = "the bundle has no " + getModuleBinary (bundle).getParentDirectory().getFileName() + " binary";
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "the bundle's module does not load or offers no audio effect";
        return nullptr;
    }

    juce::String reason;
    // A bundle may offer several effects; the first one scanned is used.
    auto instance = format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, reason);
    if (instance == nullptr)
        error = "the plug-in could not be created" + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String());

    return instance;
}

juce::AudioProcessor::BusesLayout layoutForChannels (const juce::AudioChannelSet& channels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    return layout;
}

bool preparePlugin (juce::AudioPluginInstance& plugin, int channels, double sampleRate, int blockSize)
{
    // The layout has to be agreed before prepareToPlay, where a plug-in sizes its buffers. Two
    // channels, for example, mean one stereo input bus and one stereo output bus.
    if (! plugin.setBusesLayout (layoutForChannels (juce::AudioChannelSet::canonicalChannelSet (channels))))
        return false;

    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    return true;
}
} // namespace quorl::hosting
