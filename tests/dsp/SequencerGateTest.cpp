#include "dsp/SequencerGate.h"

#include <gtest/gtest.h>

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
