#pragma once

#include "OutputFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorl::render
{
/** Restores the hosted plug-in from a file: a state saved by --save-state (the host's own state
    block), the plug-in's bare state block, or a user preset file (the plug-in's parameter XML).
    The plug-in reads the last two itself, as its component state. Throws a ToolError naming the
    file when it is none of these. */
void loadStateFile (juce::AudioPluginInstance& plugin, const juce::File& file);

/** Writes the hosted plug-in's state as this host stores it. */
void saveStateFile (juce::AudioPluginInstance& plugin, OutputFile& file);
} // namespace quorl::render
