#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quorl::render
{
struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    juce::String formatName;
};

/** Reads a whole WAV, AIFF or FLAC file. Throws a ToolError naming the file and the reason. */
LoadedAudio readAudioFile (const juce::File& file);

/** Writes a WAV file: 24-bit integer, or 32-bit float when asked. Throws a ToolError on failure. */
void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, bool asFloat);
} // namespace quorl::render
