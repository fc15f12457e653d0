#pragma once

#include <juce_core/juce_core.h>

namespace quorl::presetfiles
{
/** The plug-in's state as the framework's VST3 client hands it to a host from IComponent::getState:
    the processor's block with the client's private data (its bypass flag) behind it, inside the
    VST2-compatible bank chunk the client writes because the plug-in may replace a VST2 version. */
juce::MemoryBlock frameAsVst3ComponentState (const juce::MemoryBlock& processorState);

/** A .vstpreset file, in the VST3 SDK's preset-file layout: the 'VST3' header with the format
    version, the component's class ID as 32 ASCII hex digits and the offset of the chunk list; one
    'Comp' chunk holding the component state; the 'List' chunk list naming it. */
juce::MemoryBlock makeVstPresetFile (const juce::String& classId, const juce::MemoryBlock& componentState);

/** The class ID the plug-in's VST3 component registers, as a preset file writes it. */
juce::String componentClassId();
} // namespace quorl::presetfiles
