// The even bend rectifies part of the signal into an offset; the processor's output must carry none,
// so that it keeps its headroom and the sequencer's gate does not thump.
#include "DemoLoop.h"
#include "dsp/ReferenceChain.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quorl::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int second = 48000;

/** The mean of one channel over [from, to). */
double meanOf (const juce::AudioBuffer<float>& audio, int channel, int from, int to)
{
    double sum = 0.0;
    for (int n = from; n < to; ++n)
        sum += audio.getSample (channel, n);
    return sum / (to - from);
}

/** The RMS level in dB of all channels together, each with its own mean taken away. */
double levelWithoutMeanDb (const juce::AudioBuffer<float>& audio)
{
    double sumOfSquares = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto mean = meanOf (audio, channel, 0, audio.getNumSamples());
        for (int n = 0; n < audio.getNumSamples(); ++n)
            sumOfSquares += std::pow (audio.getSample (channel, n) - mean, 2.0);
    }
    return juce::Decibels::gainToDecibels (std::sqrt (sumOfSquares / (audio.getNumChannels() * audio.getNumSamples())));
}

/** The preset's sound as it was before the offset removal: the chain written out plainly, up to its
    clip, between the framework's oversampling filters, which the engine's equal bit for bit. */
juce::AudioBuffer<float> renderBeforeOffsetRemoval (const quorl::plugins::ombrel::FactoryPreset& preset,
                                                    juce::AudioBuffer<float> audio, int blockSize)
{
    juce::dsp::Oversampling<float> oversampler (static_cast<size_t> (audio.getNumChannels()),
                                                static_cast<size_t> (preset.oversamplingMode + 1),
                                                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (static_cast<size_t> (blockSize));
    const auto processingRate = static_cast<float> (rate * static_cast<double> (oversampler.getOversamplingFactor()));
    std::vector<ReferenceChain> chains (static_cast<size_t> (audio.getNumChannels()), ReferenceChain (preset.settings, processingRate));

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        auto block = juce::dsp::AudioBlock<float> (audio).getSubBlock (
            static_cast<size_t> (start), static_cast<size_t> (juce::jmin (blockSize, audio.getNumSamples() - start)));
        auto up = oversampler.processSamplesUp (block);
        for (size_t channel = 0; channel < up.getNumChannels(); ++channel)
            for (size_t n = 0; n < up.getNumSamples(); ++n)
                up.setSample (static_cast<int> (channel), static_cast<int> (n),
                              chains[channel].shape (up.getSample (static_cast<int> (channel), static_cast<int> (n))));
        oversampler.processSamplesDown (block);
    }
    return audio;
}

struct Sound
{
    juce::String name;
    std::function<void (QuorlAudioProcessor&)> apply;
};

std::vector<Sound> everyPresetAndTheStrongestBend()
{
    std::vector<Sound> sounds;
    for (const auto& preset : quorl::plugins::ombrel::SaturationEngine::getFactoryPresets())
        sounds.push_back ({ preset.name, [&preset] (QuorlAudioProcessor& p) { applyPresetSound (p, preset); } });
    sounds.push_back ({ "intensity 1, tone -1", [] (QuorlAudioProcessor& p) {
                           setValue (p, "intensity", 1.0f);
                           setValue (p, "tone", -1.0f);
                       } });
    return sounds;
}
} // namespace

TEST (OutputOffset, SettlesBelowAThousandthOnSteadySines)
{
    // Whole-hertz sines hold whole periods in a second, so the mean over it is the offset alone.
    for (const auto& sound : everyPresetAndTheStrongestBend())
        for (const double frequency : { 30.0, 55.0, 200.0 })
            for (const float levelDb : { -24.0f, -12.0f, 0.0f })
            {
                SCOPED_TRACE (sound.name + " at " + juce::String (frequency) + " Hz, " + juce::String (levelDb) + " dBFS");
                QuorlAudioProcessor processor;
                processor.prepareToPlay (rate, 512);
                sound.apply (processor);
                auto audio = makeSine (2, 2 * second, rate, frequency, juce::Decibels::decibelsToGain (levelDb));
                processInBlocks (processor, audio, 512);

                for (int channel = 0; channel < 2; ++channel)
                    EXPECT_LT (std::abs (meanOf (audio, channel, second, 2 * second)), 1.0e-3) << "channel " << channel;
            }
}

TEST (OutputOffset, TheSequencersStepsAgreeInTheirMean)
{
    // 48 Hz fits four whole periods into the 4000 samples of each step after its glide has settled.
    const auto& presets = quorl::plugins::ombrel::SaturationEngine::getFactoryPresets();
    const auto& deepCauldron = presets[5];
    ASSERT_EQ (deepCauldron.name, juce::String ("Deep Cauldron"));

    QuorlAudioProcessor processor;
    processor.prepareToPlay (rate, 512);
    applyPresetSound (processor, deepCauldron);
    setValue (processor, "sequencerEnabled", 1.0f);
    const juce::String pattern ("1010101010101010");
    for (int i = 0; i < pattern.length(); ++i)
        setValue (processor, quorl::stepParameterId (i), pattern[i] == '1' ? 1.0f : 0.0f);

    FixedPlayHead playHead;
    processor.setPlayHead (&playHead);
    auto audio = makeSine (2, 2 * second, rate, 48.0, 0.5f);
    processInBlocks (processor, audio, 512, [&playHead] (int start) { playHead.ppq = start * 2.0 / rate; });

    // Eight steps to a second at 120 beats per minute: the second second holds steps 8 to 15.
    constexpr int stepLength = 6000;
    for (int step = 8; step < 16; step += 2)
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto start = step * stepLength + 2000;
            const auto saturated = meanOf (audio, channel, start, start + 4000);
            const auto dry = meanOf (audio, channel, start + stepLength, start + stepLength + 4000);
            EXPECT_NEAR (saturated, dry, 1.0e-3) << "step " << step << ", channel " << channel;
        }
}

TEST (OutputOffset, EveryPresetKeepsItsLevelOnTheDemoLoop)
{
    // The first half: every chord of the loop once; the second half repeats them.
    auto loop = quorl::render::DemoLoop::synthesise (rate);
    loop.setSize (loop.getNumChannels(), loop.getNumSamples() / 2, true);
    for (const auto& preset : quorl::plugins::ombrel::SaturationEngine::getFactoryPresets())
    {
        SCOPED_TRACE (preset.name);
        QuorlAudioProcessor processor;
        processor.prepareToPlay (rate, 512);
        applyPresetSound (processor, preset);
        auto now = loop;
        processInBlocks (processor, now, 512);

        const auto before = renderBeforeOffsetRemoval (preset, loop, 512);
        EXPECT_NEAR (levelWithoutMeanDb (now), levelWithoutMeanDb (before), 0.1);
    }
}
