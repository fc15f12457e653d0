#include "dsp/SequencerGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quorl::plugins::ombrel;

TEST (SequencerGate, FourStepsToAQuarterNoteFromTheBlockStart)
{
    struct Case
    {
        double startBeat, bpm;
        int length, n, expectedStep;
    };
    const Case cases[] = {
        { 0.0, 120.0, 16, 0, 0 },
        { 0.0, 120.0, 16, 5999, 0 },
        { 0.0, 120.0, 16, 6000, 1 },
        { 0.0, 120.0, 16, 15 * 6000, 15 },
        { 0.0, 120.0, 16, 16 * 6000, 0 },   // the pattern starts again
        { 0.0, 90.0, 16, 7999, 0 },
        { 0.0, 90.0, 16, 8000, 1 },
        { 3.0, 120.0, 16, 0, 12 },
        { 3.0, 120.0, 4, 0, 0 },
        { 1.25, 120.0, 4, 0, 1 },
        { -0.5, 120.0, 16, 0, 0 },          // before the song start
        { 1.0e30, 120.0, 16, 0, 0 },        // nonsense positions stay in range
    };
    for (const auto& c : cases)
    {
        const SequencerClock clock { c.startBeat, c.bpm, 48000.0 };
        EXPECT_EQ (sequencerStepAt (clock, c.length, c.n), c.expectedStep)
            << c.startBeat << " " << c.bpm << " " << c.length << " " << c.n;
    }
}

TEST (SequencerGate, RunsWithoutChannels)
{
    SequencerPattern pattern;
    pattern.steps[0] = true;
    float gate = 0.0f;
    applySequencerGate (gate, {}, {}, 240, pattern, { 0.0, 120.0, 48000.0 }, 0);
    EXPECT_NEAR (gate, 1.0 - std::exp (-1.0), 0.01);
}

// The gate looks the step up once per step, not per sample; each step must still begin on the very
// sample where the position formula puts it, whatever the tempo, offset and step length.
TEST (SequencerGate, StepsChangeOnTheSameSamplesAsAPerSampleLookUp)
{
    struct Case
    {
        double startBeat, bpm, rate;
        int length, firstSample, numSamples;
    };
    const Case cases[] = {
        { 0.0, 120.0, 48000.0, 16, 0, 20000 },
        { 1.2345678, 97.3, 44100.0, 5, 37, 30000 },
        { 2.999999, 333.0, 48000.0, 3, 0, 4096 },
        { 0.1, 250000.0, 8000.0, 7, 11, 512 }, // steps shorter than a sample
        { 1.0e12, 181.0, 96000.0, 16, 0, 9000 },
    };
    SequencerPattern pattern;
    pattern.length = 32;
    for (size_t i = 0; i < pattern.steps.size(); ++i)
        pattern.steps[i] = (i * 7) % 3 == 1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.startBeat) + " " + juce::String (c.bpm) + " bpm");
        pattern.length = c.length;
        const SequencerClock clock { c.startBeat, c.bpm, c.rate };
        const auto glide = static_cast<float> (1.0 - std::exp (-1.0 / (c.rate * static_cast<double> (0.005f))));

        // With a wet signal of 1 and a dry one of 0 the output is the gate itself.
        std::vector<float> wet (static_cast<size_t> (c.numSamples), 1.0f), dry (wet.size(), 0.0f);
        float* wetChannel[] = { wet.data() };
        const float* dryChannel[] = { dry.data() };
        float gate = 0.3f;
        applySequencerGate (gate, juce::dsp::AudioBlock<float> (wetChannel, 1, wet.size()),
                            juce::dsp::AudioBlock<const float> (dryChannel, 1, dry.size()), c.numSamples, pattern, clock,
                            c.firstSample);

        float expected = 0.3f;
        for (int n = 0; n < c.numSamples; ++n)
        {
            const auto step = sequencerStepAt (clock, c.length, c.firstSample + n);
            expected = expected + glide * ((pattern.steps[static_cast<size_t> (step)] ? 1.0f : 0.0f) - expected);
            ASSERT_EQ (wet[static_cast<size_t> (n)], expected) << "sample " << n;
        }
        EXPECT_EQ (gate, expected);
    }
}
