#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorl::render
{
/** Opens the plug-in's own editor in a window, as a DAW does, lets it lay out and draw for a moment
    and reads the window's pixels back from the display. The editor lives in the plug-in's module and
    draws into a window of its own, so the picture has to come from the display, not from JUCE.
    Throws a ToolError when there is no display or the plug-in has no editor. */
juce::Image snapshotEditor (juce::AudioPluginInstance& plugin);

/** Throws the ToolError snapshotEditor would when there is no display, so a render that cannot
    end in a picture fails before it starts. */
void refuseWithoutDisplay();
} // namespace quorl::render
