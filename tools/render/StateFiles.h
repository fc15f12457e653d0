#pragma once

#include "OutputFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quorl::render
{
/** Restores the hosted plug-in from a file: a state saved by --save-state (the host's own state
    block), the plug-in's bare state block, or a user preset file (the plug-in's parameter XML).
    The plug-in reads the last two itself, as its component state. Returns how many parameter
    values it holds for ids `isKnownId` accepts. Throws a ToolError naming the file when it is none
    of these, or when it holds no such value (the plug-in would keep its defaults). */
int loadStateFile (juce::AudioPluginInstance& plugin, const std::string& path, const std::function<bool (const juce::String&)>& isKnownId);

/** Writes the hosted plug-in's state as this host stores it. */
void saveStateFile (juce::AudioPluginInstance& plugin, OutputFile& file);
} // namespace quorl::render
