#pragma once

#include <dsp/FactoryPreset.h>

namespace quorl::render
{
using plugins::ombrel::FactoryPreset;

/** The plug-in's factory preset with that name, ignoring case; null when there is none. */
const FactoryPreset* findFactoryPreset (const juce::String& name);

/** "Gentle Ember", "Mix Ombrel", ... for error messages and help. */
juce::String listFactoryPresetNames();
} // namespace quorl::render
