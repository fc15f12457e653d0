/*
 * Runs the plug-in's processBlock over short test signals and checks its output and meters. Most
 * tests render the same input through two processors, or through one and a hand-built reference,
 * and demand a difference of exactly zero. Processors carry state from block to block, so each
 * render being compared gets a fresh one, usually prepared first and given its parameters
 * afterwards. Where equality alone could pass by accident, a further check shows that the setting
 * or the engine really changes the sound.
 */
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quorl::test;
using quorl::plugins::ombrel::SaturationEngine;

namespace
{
constexpr double rate = 48000.0;

// Takes the audio by value, so the caller's input survives the in-place processing and can be
// rendered again. The processor is a reference and keeps the state the render leaves in it.
juce::AudioBuffer<float> render (QuorlAudioProcessor& processor, juce::AudioBuffer<float> audio, int blockSize)
{
    processInBlocks (processor, audio, blockSize);
    return audio;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (! std::isfinite (buffer.getSample (ch, n)))
                return false;
    return true;
}
} // namespace

// Pairs a fractional setting with the whole mode it should act as and expects identical output.
TEST (BlockProcessing, OversamplingValueRoundsHalvesToEven)
{
    struct Case
    {
        float value;
        float sameAsMode;
    };
    // The two ties tell the rounding rules apart: rounding halves up would send 0.5 to 1, while
    // half-to-even gives 0, and 1.5 goes to 2. The other values have one nearest mode.
    const Case cases[] = { { 0.5f, 0.0f }, { 1.5f, 2.0f }, { 1.49f, 1.0f }, { 0.7f, 1.0f }, { 2.0f, 2.0f } };
    const auto input = makeSine (2, 2048, rate, 3000.0, 0.7f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        QuorlAudioProcessor probe, reference;
        for (auto* p : { &probe, &reference })
            p->prepareToPlay (rate, 256);
        // The mode is set after prepareToPlay, so the change has to take effect without preparing
        // again.
        setValue (probe, "oversamplingMode", c.value);
        setValue (reference, "oversamplingMode", c.sameAsMode);

        EXPECT_EQ (maxAbsDifference (render (probe, input, 256), render (reference, input, 256)), 0.0f);
    }

    // And the modes really differ, so the comparison above can fail.
    QuorlAudioProcessor twice, eight;
    twice.prepareToPlay (rate, 256);
    eight.prepareToPlay (rate, 256);
    setValue (twice, "oversamplingMode", 0.0f);
    setValue (eight, "oversamplingMode", 2.0f);
    EXPECT_GT (maxAbsDifference (render (twice, input, 256), render (eight, input, 256)), 1.0e-4f);
}

// A switch counts as on strictly above 0.5, so a value of exactly 0.5 must render the same as 0.
TEST (BlockProcessing, OnOffValuesAtExactlyHalfAreOff)
{
    struct Case
    {
        const char* id;
        const char* alsoOn; // a switch the case needs turned on, or null
    };
    // step0 is tested with the sequencer on, because otherwise turning the step on would not be
    // heard and the last check would fail.
    const Case cases[] = { { "incantation", nullptr }, { "sequencerEnabled", nullptr }, { "step0", "sequencerEnabled" } };
    const auto input = makeSine (2, 2048, rate, 1000.0, 0.7f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Builds a new processor for each value, so no filter or sequencer state from one render
        // can colour the next.
        const auto renderWith = [&] (float value) {
            QuorlAudioProcessor processor;
            processor.prepareToPlay (rate, 256);
            setValue (processor, "intensity", 0.9f);
            if (c.alsoOn != nullptr)
                setValue (processor, c.alsoOn, 1.0f);
            setValue (processor, c.id, value);
            return render (processor, input, 256);
        };

        const auto off = renderWith (0.0f);
        EXPECT_EQ (maxAbsDifference (renderWith (0.5f), off), 0.0f);
        EXPECT_GT (maxAbsDifference (renderWith (1.0f), off), 1.0e-3f) << "on must sound different";
    }
}

// Skips prepareToPlay on purpose and compares the result with a bare engine run directly on the
// input at 44.1 kHz.
TEST (BlockProcessing, BeforePrepareRunsTheEngineAt44100WithoutOversampling)
{
    QuorlAudioProcessor processor;
    const auto input = makeSine (2, 1000, 44100.0, 440.0, 0.5f);
    // One block of 1000 samples, so the processor and the engine below see the audio in the same
    // single piece.
    const auto output = render (processor, input, 1000);

    SaturationEngine engine;
    auto expected = input;
    // Intensity and tone come from the processor, so a new default for either would not break the
    // comparison. The remaining three are written out and have to match the processor's defaults.
    const quorl::plugins::ombrel::Settings defaults { valueOf (processor, "intensity"), valueOf (processor, "tone"),
                                                      0.0f, false, 0.0f };
    engine.processBlockInternal (juce::dsp::AudioBlock<float> (expected), defaults, 44100.0f);
    EXPECT_EQ (maxAbsDifference (output, expected), 0.0f);
}

TEST (BlockProcessing, MetersSmoothTheOutputLevel)
{
    // Exact equality: the smoothing is single-precision arithmetic with a weight of 0.16000003, and a
    // weight of 0.16 would land an ulp or two away.
    constexpr float weight = 0.16000003f;
    // Sums the squares of all channels together in double and narrows to float at the end. The
    // exact comparisons below depend on this order of rounding.
    const auto rmsOf = [] (const juce::AudioBuffer<float>& block) {
        double sum = 0.0;
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int n = 0; n < block.getNumSamples(); ++n)
                sum += static_cast<double> (block.getSample (ch, n)) * block.getSample (ch, n);
        return static_cast<float> (std::sqrt (sum / (block.getNumChannels() * block.getNumSamples())));
    };

    QuorlAudioProcessor processor;
    processor.prepareToPlay (rate, 512);
    setValue (processor, "intensity", 0.5f);

    auto block = makeSine (2, 512, rate, 1000.0, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    // The block now holds the output, which is what the meter measures. The meter starts at zero,
    // so the first value is just the weighted level.
    const auto output = weight * rmsOf (block);
    EXPECT_EQ (processor.outputLevel.load(), output);
    // The glow follows the already smoothed output, not the raw level. With an output of 0.05 the
    // target is 0.12 + 0.08 = 0.2, and the first block moves the glow to 0.032.
    EXPECT_EQ (processor.glowLevel.load(), weight * juce::jlimit (0.0f, 1.0f, 0.24f * 0.5f + 1.6f * output));

    // Silence: the output level falls by 0.84 a block, plus what is left of the filters' tails, and
    // the glow settles on 0.24 x intensity.
    juce::AudioBuffer<float> silence (2, 512);
    // 0.84 to the power of 200 is below 1e-15, so nothing of the first block's level shows within
    // the tolerance. The buffer is cleared each time because the processor writes its filter tails
    // into it.
    for (int i = 0; i < 200; ++i)
    {
        silence.clear();
        processor.processBlock (silence, midi);
    }
    EXPECT_NEAR (processor.glowLevel.load(), 0.12f, 1.0e-4f);
    const auto before = processor.outputLevel.load();
    // Without a level above zero, the decay checks that follow could pass as 0 == 0.
    ASSERT_GT (before, 0.0f);
    silence.clear();
    processor.processBlock (silence, midi);
    EXPECT_EQ (processor.outputLevel.load(), 0.84f * before + weight * rmsOf (silence));

    // An empty block moves the meters as if the level were zero.
    const auto level = processor.outputLevel.load();
    juce::AudioBuffer<float> empty (2, 0);
    // With no samples there is no mean to take, so the processor has to treat the level as zero
    // instead of dividing by the count.
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.outputLevel.load(), 0.84f * level);

    processor.releaseResources();
    EXPECT_EQ (processor.outputLevel.load(), 0.0f);
    EXPECT_EQ (processor.glowLevel.load(), 0.0f);
}

TEST (BlockProcessing, ANonFiniteLevelLeavesTheMeterAlone)
{
    // A channel the processor was not prepared for passes through unmeasured by the engine, so its
    // NaN reaches the meter.
    QuorlAudioProcessor processor;
    processor.prepareToPlay (rate, 64);
    auto block = makeSine (3, 64, rate, 1000.0, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    const auto level = processor.outputLevel.load();
    ASSERT_GT (level, 0.0f);

    // A fresh block is needed, as the first call overwrote the old one with its output.
    block = makeSine (3, 64, rate, 1000.0, 0.5f);
    block.setSample (2, 10, std::numeric_limits<float>::quiet_NaN());
    processor.processBlock (block, midi);
    // Exact equality rules out both a NaN in the meter and a decay by 0.84: the bad block must be
    // skipped entirely.
    EXPECT_EQ (processor.outputLevel.load(), level);
}

// Prepares for 64 samples and then passes 5000 in one call. The output has to match 64-sample
// blocks bit for bit, so nothing in the sound may depend on where a block begins.
TEST (BlockProcessing, BlocksLongerThanAnnouncedMatchSmallBlocks)
{
    const auto input = makeSine (2, 5000, rate, 2500.0, 0.9f);
    for (const float mode : { 0.0f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (mode);
        QuorlAudioProcessor oneBlock, smallBlocks;
        for (auto* p : { &oneBlock, &smallBlocks })
        {
            p->prepareToPlay (rate, 64);
            setValue (*p, "oversamplingMode", mode);
            // Brings the ghost stage's state into the comparison too.
            setValue (*p, "ghost", 0.6f);
        }
        const auto whole = render (oneBlock, input, 5000);
        const auto pieces = render (smallBlocks, input, 64);
        EXPECT_TRUE (allFinite (whole));
        EXPECT_EQ (maxAbsDifference (whole, pieces), 0.0f);
    }
}

TEST (BlockProcessing, ExtraChannelsPassThroughUntouched)
{
    QuorlAudioProcessor processor;
    // The layout is mono while the buffer below has two channels, which makes channel 1 the extra
    // one.
    ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    processor.prepareToPlay (rate, 128);
    setValue (processor, "sequencerEnabled", 1.0f);
    setValue (processor, "step0", 1.0f);

    const auto input = makeSine (2, 300, rate, 1000.0, 0.5f);
    const auto output = render (processor, input, 300);
    for (int n = 0; n < 300; ++n)
        ASSERT_EQ (output.getSample (1, n), input.getSample (1, n)) << n;
    // Channel 1 was just shown to be identical, so this difference must come from channel 0 and
    // proves that the engine ran.
    EXPECT_GT (maxAbsDifference (output, input), 0.01f);
}

// Compares a signal holding NaN and infinities with the same signal holding zeros there. A single
// NaN in a recursive filter would stay for good, so the samples after each spot matter as much as
// the spot itself.
TEST (BlockProcessing, NonFiniteInputIsSilenceAndLeavesNoTrace)
{
    const auto clean = makeSine (2, 4096, rate, 700.0, 0.8f);
    auto poisoned = clean;
    auto silenced = clean;
    // Spots 5 and 100 share the first block of 256, 2000 and 2001 are neighbours, and 3999 falls
    // in the last block.
    const int spots[] = { 5, 100, 2000, 2001, 3999 };
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity() };
    for (size_t i = 0; i < std::size (spots); ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            poisoned.setSample (ch, spots[i], bad[i]);
            silenced.setSample (ch, spots[i], 0.0f);
        }

    QuorlAudioProcessor a, b;
    for (auto* p : { &a, &b })
    {
        p->prepareToPlay (rate, 256);
        setValue (*p, "ghost", 1.0f);
        setValue (*p, "sequencerEnabled", 1.0f);
        setValue (*p, "step0", 1.0f);
    }
    const auto fromPoisoned = render (a, poisoned, 256);
    // Checked separately because comparisons with NaN are false, so a search for the largest
    // difference can pass over one.
    EXPECT_TRUE (allFinite (fromPoisoned));
    EXPECT_EQ (maxAbsDifference (fromPoisoned, render (b, silenced, 256)), 0.0f);
}

TEST (BlockProcessing, EveryFactoryPresetStaysFiniteAndWithinFullScale)
{
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (7);
    juce::AudioBuffer<float> noiseBuffer (2, 8192);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 8192; ++n)
            noiseBuffer.setSample (ch, n, random.nextFloat() * 2.0f - 1.0f);
    // The loop below lists &noise and &tone together, and both must have the same pointer type for
    // auto to be deduced. tone is const, so the noise needs a const name as well.
    const auto& noise = noiseBuffer;
    const auto tone = makeSine (2, 8192, rate, 110.0, 1.0f);

    for (const auto& preset : SaturationEngine::getFactoryPresets())
    {
        SCOPED_TRACE (preset.name);
        for (const auto* input : { &noise, &tone })
        {
            QuorlAudioProcessor processor;
            processor.prepareToPlay (rate, 512);
            applyPresetSound (processor, preset);

            const auto output = render (processor, *input, 512);
            EXPECT_TRUE (allFinite (output));
            // The engine clips at full scale at the oversampled rate; the decimation filter's
            // ringing may overshoot that, but never by more than a few dB.
            EXPECT_LE (output.getMagnitude (0, 8192), 4.0f);
            // Looks at the second half of channel 0, past the start of the render, so a preset
            // that fades to silence fails even though it is finite and within range.
            EXPECT_GT (output.getRMSLevel (0, 4096, 4096), 0.05f);
        }
    }
}
