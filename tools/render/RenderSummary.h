#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace quorl::render
{
struct Levels
{
    double peakDb = 0.0; // dBFS over every channel; -inf for silence
    double rmsDb = 0.0;
};

/** Peak and RMS over audio that arrives piece by piece. */
class LevelMeter
{
public:
    void add (const juce::AudioBuffer<float>& audio, int numSamples);
    Levels levels() const;

private:
    double peak = 0.0, sumOfSquares = 0.0, count = 0.0;
};

/** Replaces NaN and infinite samples with silence, as the plug-in would otherwise spread them, and
    returns how many there were. */
juce::int64 silenceNonFinite (juce::AudioBuffer<float>& audio, int numSamples);

struct RenderSummary
{
    juce::String input;    // what was rendered, e.g. "demo loop" or a file name
    juce::String output;   // where it went
    juce::String settings; // "preset Tape Kiss, pattern 1011"
    double sampleRate = 0.0;
    int channels = 0;
    double durationSeconds = 0.0;
    double renderSeconds = 0.0;
    Levels inputLevels;
    Levels outputLevels;
    juce::int64 nonFiniteInputSamples = 0;
};

/** The closing table: what went in and out, their peak and RMS levels, and how fast it went. */
juce::String formatSummary (const RenderSummary& summary);

/** One line per file for a batch: name, duration, levels, speed, or the error instead. */
juce::String formatBatchRow (const juce::String& name, const RenderSummary* summary, const juce::String& error);
juce::String batchTableHeading();

/** A batch's worker tells its batch the figures of its render as one line of numbers, which the
    batch reads back to make the file's row and report line. */
juce::String summaryRecord (const RenderSummary& summary);
std::optional<RenderSummary> readSummaryRecord (const juce::String& record);
} // namespace quorl::render
