#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quorl::test;

namespace
{
constexpr double rate = 48000.0;

/** Renders a sine through a processor with the sequencer set up by `pattern` ("1" = step on), and
    the same through one with the sequencer off, so the gate can be read back per sample. */
struct GateProbe
{
    juce::AudioBuffer<float> dry, wet, out;

    GateProbe (const juce::String& pattern, int samples, int blockSize, FixedPlayHead* playHead, double bpm = 120.0,
               float length = 16.0f)
    {
        dry = makeSine (1, samples, rate, 997.0, 0.05f);
        QuorlAudioProcessor sequenced, plain;
        for (auto* p : { &sequenced, &plain })
        {
            EXPECT_TRUE (p->setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
            p->prepareToPlay (rate, blockSize);
            setValue (*p, "intensity", 1.0f);
            setValue (*p, "sequencerLength", length);
            p->setPlayHead (playHead);
        }
        setValue (sequenced, "sequencerEnabled", 1.0f);
        for (int i = 0; i < pattern.length(); ++i)
            setValue (sequenced, quorl::stepParameterId (i), pattern[i] == '1' ? 1.0f : 0.0f);

        const auto advance = [&] (int start) {
            if (playHead != nullptr && playHead->ppq.hasValue())
                playHead->ppq = start * bpm / 60.0 / rate;
        };
        out = dry;
        processInBlocks (sequenced, out, blockSize, advance);
        wet = dry;
        processInBlocks (plain, wet, blockSize, advance);
    }

    /** How far sample n is from dry (0) towards processed (1). */
    float gateAt (int n) const
    {
        const auto d = dry.getSample (0, n), w = wet.getSample (0, n);
        return (out.getSample (0, n) - d) / (w - d);
    }

    /** Mean gate over a window ending at n, where wet and dry differ enough to read it. */
    float settledGateAt (int n) const
    {
        double sum = 0.0;
        int count = 0;
        for (int i = n - 200; i <= n; ++i)
            if (std::abs (wet.getSample (0, i) - dry.getSample (0, i)) > 0.05f)
            {
                sum += gateAt (i);
                ++count;
            }
        return count > 0 ? static_cast<float> (sum / count) : NAN;
    }
};
} // namespace

TEST (Sequencer, StepsFollowTheHostTempo)
{
    struct Case
    {
        double bpm;
        int samplesPerStep;
    };
    for (const auto c : { Case { 120.0, 6000 }, Case { 90.0, 8000 } })
    {
        SCOPED_TRACE (c.bpm);
        const juce::String pattern ("0101000000000001");
        FixedPlayHead playHead;
        playHead.ppq = 0.0;
        playHead.bpm = c.bpm;
        // One long block, as in an offline bounce: the steps must still land on the host's grid.
        const GateProbe probe (pattern, 17 * c.samplesPerStep, 17 * c.samplesPerStep, &playHead, c.bpm);

        for (const int step : { 0, 1, 2, 3, 15, 16 })
        {
            const auto end = (step + 1) * c.samplesPerStep - 1;
            const auto lit = pattern[step % 16] == '1';
            EXPECT_NEAR (probe.settledGateAt (end), lit ? 1.0f : 0.0f, 1.0e-3f) << "step " << step;
        }
    }
}

TEST (Sequencer, WithoutAPositionEveryBlockStartsAtStepZero)
{
    FixedPlayHead noPosition;
    const GateProbe probe ("1000000000000000", 48000, 512, &noPosition);
    EXPECT_NEAR (probe.settledGateAt (47999), 1.0f, 1.0e-3f);

    const GateProbe noHead ("0100000000000000", 48000, 512, nullptr);
    EXPECT_NEAR (noHead.settledGateAt (47999), 0.0f, 1.0e-3f);
}

TEST (Sequencer, NegativePositionsMapToStepZero)
{
    FixedPlayHead before;
    before.ppq = -3.3;
    const GateProbe probe ("1000000000000000", 4800, 512, &before);
    EXPECT_NEAR (probe.settledGateAt (4799), 1.0f, 1.0e-3f);
}

TEST (Sequencer, AllOffIsDryAllOnIsProcessed)
{
    const GateProbe off ("0000000000000000", 9600, 480, nullptr);
    const GateProbe on ("1111111111111111", 9600, 480, nullptr);
    for (int n = 4800; n < 9600; ++n)
    {
        // A single-precision glide settles a few millionths short of the end.
        ASSERT_NEAR (off.out.getSample (0, n), off.dry.getSample (0, n), 2.0e-5f) << n;
        ASSERT_NEAR (on.out.getSample (0, n), on.wet.getSample (0, n), 2.0e-5f) << n;
    }
}

TEST (Sequencer, GlidesWithAFiveMillisecondTimeConstant)
{
    const GateProbe on ("1111111111111111", 4800, 4800, nullptr);
    // From a closed gate, one time constant (240 samples) in the gate reads 1 - 1/e.
    const auto k = 1.0 - std::exp (-1.0 / (rate * 0.005));
    for (const int n : { 100, 240, 480 })
    {
        if (std::abs (on.wet.getSample (0, n) - on.dry.getSample (0, n)) < 0.05f)
            continue;
        EXPECT_NEAR (on.gateAt (n), 1.0 - std::pow (1.0 - k, n + 1), 1.0e-3) << n;
    }
    EXPECT_NEAR (on.gateAt (240), 1.0 - std::exp (-1.0), 0.01);
}

TEST (Sequencer, StepsBeyondTheLengthAreNeverHeard)
{
    FixedPlayHead playHead;
    playHead.ppq = 0.0;
    const GateProbe probe ("0000100000000000", 48000, 512, &playHead, 120.0, 4.0f);
    for (int end = 5999; end < 48000; end += 6000)
        EXPECT_NEAR (probe.settledGateAt (end), 0.0f, 1.0e-3f) << end;
}

TEST (Sequencer, AnEmptyBlockLeavesTheGateAlone)
{
    QuorlAudioProcessor processor;
    processor.prepareToPlay (rate, 64);
    setValue (processor, "sequencerEnabled", 1.0f);
    setValue (processor, "step0", 1.0f);
    auto block = makeSine (2, 64, rate, 440.0, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    const auto gate = processor.engine.sequencerGate;
    ASSERT_GT (gate, 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.engine.sequencerGate, gate);
}

TEST (Sequencer, BlocksLongerThanAnnouncedLandOnTheSameSteps)
{
    // A host may send more than it announced; the processor then works through the block in
    // stretches, and every stretch must find its steps from its place in the block.
    const auto renderPreparedFor = [] (int announced) {
        QuorlAudioProcessor processor;
        processor.prepareToPlay (rate, announced);
        setValue (processor, "intensity", 0.8f);
        setValue (processor, "sequencerEnabled", 1.0f);
        for (int i = 0; i < 16; i += 3)
            setValue (processor, quorl::stepParameterId (i), 1.0f);
        FixedPlayHead playHead;
        playHead.ppq = 0.0;
        processor.setPlayHead (&playHead);

        auto audio = makeSine (2, 48000, rate, 220.0, 0.5f);
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        return audio;
    };

    EXPECT_LT (maxAbsDifference (renderPreparedFor (64), renderPreparedFor (48000)), 1.0e-6f);
}
