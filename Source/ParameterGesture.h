#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorl
{
/** Writes one parameter as a gesture of its own, so a host records every change separately. */
inline void writeAsGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}
} // namespace quorl
