#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace quorl::render
{
/** A factory preset as the editor applies it, each value in its parameter's own units. */
struct FactoryPresetRow
{
    const char* name;
    float intensity;
    float tone;
    float ghost;
    float incantation;
    float outputTrim;
    float oversamplingMode;
};

/** The plug-in's eight factory presets, in its own order. The tool does not link the plug-in, so it
    keeps its own copy; the render tests hold it to the plug-in's sound. */
const std::array<FactoryPresetRow, 8>& factoryPresets();

/** The preset with that name, ignoring case; null when there is none. */
const FactoryPresetRow* findFactoryPreset (const juce::String& name);

/** "Gentle Ember", "Mix Ombrel", ... for error messages and help. */
juce::String listFactoryPresetNames();
} // namespace quorl::render
