#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorl
{
/** Makes a parameter tree read from a host state block or a preset file ready for replaceState:
    - a value outside its parameter's range is clamped into it;
    - a value that is not a finite number is replaced by the parameter's current value, so that
      parameter stays as it was;
    - a parameter the tree does not mention gets a child holding its current value, appended in id
      order, so loading part of a state leaves the rest alone (the value-tree state would otherwise
      reset it to its default).
    Children without a value, unknown ids and the tree's type are left alone. */
void sanitiseParameterTree (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);
} // namespace quorl
