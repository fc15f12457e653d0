#pragma once

#include "HostTransport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>

namespace quorl::hosting
{
struct RenderSettings
{
    double sampleRate = 48000.0;
    double beatsPerMinute = 120.0;
    int blockSize = 512;
};

struct RenderTimings
{
    double secondsTotal = 0.0;
    double secondsInPlugin = 0.0; // inside processBlock, the plug-in and its host wrapper
};

/** Plays audio through `processor` as a host plays a track, one piece after another: consecutive
    blocks of at most `blockSize` samples, the transport at each block's first sample. The processor
    must already be prepared for the audio's channel count, the rate and the block size. Pieces that
    are whole numbers of blocks cut the audio exactly as one long piece would. Header-only so the
    in-process reference render walks the audio exactly as the hosted one does. */
class BlockRenderer
{
public:
    BlockRenderer (juce::AudioProcessor& processorToUse, const RenderSettings& settingsToUse)
        : processor (processorToUse), settings (settingsToUse), transport (settings.sampleRate, settings.beatsPerMinute)
    {
        processor.setPlayHead (&transport);
    }

    ~BlockRenderer() { processor.setPlayHead (nullptr); }

    BlockRenderer (const BlockRenderer&) = delete;
    BlockRenderer& operator= (const BlockRenderer&) = delete;

    /** Processes the first `numSamples` of `audio` in place, continuing the song where the last piece ended. */
    void process (juce::AudioBuffer<float>& audio, int numSamples)
    {
        using Clock = std::chrono::steady_clock;
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += settings.blockSize)
        {
            const auto length = juce::jmin (settings.blockSize, numSamples - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            transport.moveTo (position + start);
            midi.clear();

            const auto blockStarted = Clock::now();
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (block, midi);
            }
            timings.secondsInPlugin += std::chrono::duration<double> (Clock::now() - blockStarted).count();
        }

        position += numSamples;
    }

    RenderTimings timings;

private:
    juce::AudioProcessor& processor;
    RenderSettings settings;
    HostTransport transport;
    juce::int64 position = 0;
};

/** The whole of `input` through the processor in one piece; the input is left as it was. */
inline juce::AudioBuffer<float> renderThrough (juce::AudioProcessor& processor,
                                               const juce::AudioBuffer<float>& input,
                                               const RenderSettings& settings,
                                               RenderTimings& timings)
{
    const auto started = std::chrono::steady_clock::now();
    juce::AudioBuffer<float> output (input);
    BlockRenderer renderer (processor, settings);
    renderer.process (output, output.getNumSamples());

    timings.secondsInPlugin += renderer.timings.secondsInPlugin;
    timings.secondsTotal += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    return output;
}
} // namespace quorl::hosting
