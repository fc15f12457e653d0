#pragma once

#include "OmbrelParameters.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace quorl::render
{
struct PlotRequest
{
    const juce::AudioBuffer<float>& input;
    const juce::AudioBuffer<float>& output;
    double sampleRate = 48000.0;
    double beatsPerMinute = 120.0;
    std::optional<SequencerSettings> sequencer; // drawn as a gate lane when set and enabled
    juce::String title;
};

/** What the effect did, at a glance: the input's waveform above the output's on the same scale, and
    below them, when the sequencer is on, where its gate lets the processed signal through. */
juce::Image plotWaveforms (const PlotRequest& request);

/** Throws a ToolError naming the file when it cannot be written. */
void writePng (const juce::Image& image, const juce::File& file);
} // namespace quorl::render
