#pragma once

#include "support/AudioDifference.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quorl::test
{
juce::AudioBuffer<float> makeSine (int channels, int numSamples, double sampleRate, double frequency, float amplitude);
juce::AudioBuffer<float> makeConstant (int channels, int numSamples, float value);

/** 32-bit float unless told otherwise, so what the tool reads is exactly what the test made. */
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 32);

struct WavContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool isFloat = false;
};

/** Empty samples when the file is missing or not audio. */
WavContents readWav (const juce::File& file);
} // namespace quorl::test
