#pragma once

#include "support/AudioDifference.h"
#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace quorl::test
{
juce::AudioBuffer<float> makeConstant (int channels, int numSamples, float value);

/** 32-bit float unless told otherwise, so what the tool reads is exactly what the test made. */
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 32);

/** The same in any of the framework's formats, e.g. juce::FlacAudioFormat. */
void writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                 int bitsPerSample, int qualityIndex = 0);

struct WavContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool isFloat = false;
    juce::String formatName;
};

/** Any format the framework reads. Empty samples when the file is missing or not audio. */
WavContents readWav (const juce::File& file);

/** The first half of `from`'s bytes in `to`, as a copy or a download that stopped half way. */
void writeFirstHalf (const juce::File& from, const juce::File& to);

/** The whole of a WAV file held in memory, e.g. for a test to feed through a pipe. */
juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 32);
} // namespace quorl::test
