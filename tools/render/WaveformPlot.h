#pragma once

#include "OmbrelParameters.h"
#include "OutputFile.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace quorl::render
{
/** The outline of audio of any length in fixed memory: the lowest and highest sample (over every
    channel) of each of at most a few thousand equal stretches, which widen as the audio grows. */
class WaveformOverview
{
public:
    void add (const juce::AudioBuffer<float>& audio, int numSamples);

    /** The range of the samples in column `column` of `columns` across the whole audio. */
    juce::Range<float> column (int column, int columns) const;

    juce::int64 totalSamples() const noexcept { return total; }

private:
    static constexpr size_t capacity = 4096;

    std::vector<juce::Range<float>> stretches; // the last one may still be filling
    juce::int64 samplesPerStretch = 1;
    juce::int64 total = 0;
};

struct PlotRequest
{
    const WaveformOverview& input;
    const WaveformOverview& output;
    double sampleRate = 48000.0;
    double beatsPerMinute = 120.0;
    std::optional<SequencerSettings> sequencer; // drawn as a gate lane when set and enabled
    juce::String title;
};

/** What the effect did, at a glance: the input's waveform above the output's on the same scale, and
    below them, when the sequencer is on, where its gate lets the processed signal through. */
juce::Image plotWaveforms (const PlotRequest& request);

/** Throws a ToolError naming the file when it cannot be written. */
void writePng (const juce::Image& image, OutputFile& file);
} // namespace quorl::render
