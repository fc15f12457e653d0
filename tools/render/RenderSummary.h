#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quorl::render
{
struct Levels
{
    double peakDb = 0.0; // dBFS over every channel; -inf for silence
    double rmsDb = 0.0;
};

Levels measureLevels (const juce::AudioBuffer<float>& audio);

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
};

/** The closing table: what went in and out, their peak and RMS levels, and how fast it went. */
juce::String formatSummary (const RenderSummary& summary);
} // namespace quorl::render
