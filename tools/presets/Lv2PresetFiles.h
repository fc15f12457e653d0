#pragma once

#include "FactoryStates.h"

namespace quorl::presetfiles
{
/** Adds the factory presets to a built LV2 bundle: presets.ttl holds each preset's state as the
    framework's LV2 client stores it and its control ports' values, and manifest.ttl gains one entry per preset so hosts list them
    without loading the plug-in, and the plug-in's class (lv2:DistortionPlugin). Running it again replaces the entries instead of repeating them.
    Returns an error message, or an empty string on success. */
juce::String addPresetsToLv2Bundle (const juce::File& bundle, const std::vector<FactoryState>& states);

/** The framework writes an empty company website and e-mail as "<>", which RDF reads as dsp.ttl
    itself, so hosts would show that file as the author's homepage and address. Drops the two. */
juce::String dropEmptyAuthorLinks (const juce::File& bundle);

/** The framework declares the parameters as LV2 parameters (patch:writable) only, whose reported
    values Ardour 7 never shows in its own controls. Declares them instead as control ports after the
    framework's own, one per parameter, its symbol the parameter's id, which every host reads and
    writes as its controls. */
juce::String declareControlPorts (const juce::File& bundle);

/** The preset's URI: the plug-in's own URI with "preset:" and the name in lower case, words joined by
    hyphens ("urn:...:preset:quorls-breath"). */
juce::String lv2PresetUri (const juce::String& presetName);
} // namespace quorl::presetfiles
