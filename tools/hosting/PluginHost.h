#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quorl::hosting
{
/** Loads the plug-in of a VST3 bundle the way a DAW does, through JUCE's VST3 host. Call on the
    message thread. On failure returns null and says why in `error`. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error);

/** Asks for `channels` in and `channels` out on the main buses and prepares for playback, as a host
    does when a track is armed. False, with nothing prepared, when the plug-in refuses the layout. */
bool preparePlugin (juce::AudioPluginInstance& plugin, int channels, double sampleRate, int blockSize);

/** The layout a host proposes for a track of that many channels (main input and output alike). */
juce::AudioProcessor::BusesLayout layoutForChannels (const juce::AudioChannelSet& channels);
} // namespace quorl::hosting
