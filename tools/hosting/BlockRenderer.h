#pragma once

#include "HostTransport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>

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

/** Plays `input` through `processor` as a host plays a track: consecutive blocks of at most
    `blockSize` samples, the transport at each block's first sample. The processor must already be
    prepared for the input's channel count, the rate and the block size. Header-only so the in-process
    reference render walks the audio exactly as the hosted one does. */
inline juce::AudioBuffer<float> renderThrough (juce::AudioProcessor& processor,
                                               const juce::AudioBuffer<float>& input,
                                               const RenderSettings& settings,
                                               RenderTimings& timings,
                                               const std::function<void (double)>& onProgress = {})
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [] (Clock::duration d) { return std::chrono::duration<double> (d).count(); };
    const auto started = Clock::now();

    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    HostTransport transport (settings.sampleRate, settings.beatsPerMinute);
    processor.setPlayHead (&transport);

    const auto total = output.getNumSamples();
    for (int start = 0; start < total; start += settings.blockSize)
    {
        const auto length = juce::jmin (settings.blockSize, total - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        transport.moveTo (start);
        midi.clear();

        const auto blockStarted = Clock::now();
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }
        timings.secondsInPlugin += seconds (Clock::now() - blockStarted);

        if (onProgress)
            onProgress (static_cast<double> (start + length) / total);
    }

    processor.setPlayHead (nullptr);
    timings.secondsTotal += seconds (Clock::now() - started);
    return output;
}
} // namespace quorl::hosting
