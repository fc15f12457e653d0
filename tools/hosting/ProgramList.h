#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorl::hosting
{
/** The names in the plug-in's first program list, as a VST3 host reads them through IUnitInfo. JUCE's
    host only shows programs that come with a program-change parameter, which a plug-in with a single
    program has not, so they are read here the way a DAW reads them. Empty when there is no list. */
juce::StringArray readProgramNames (juce::AudioPluginInstance& plugin);
} // namespace quorl::hosting
