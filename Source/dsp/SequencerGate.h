#pragma once

#include "SequencerSteps.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace quorl::plugins::ombrel
{
struct SequencerPattern
{
    int length = 16;
    std::array<bool, sequencerStepCount> steps {};
};

/** Where the host block starts and how fast the song position moves through it. */
struct SequencerClock
{
    double startBeat = 0.0;      // quarter notes
    double beatsPerMinute = 120.0;
    double sampleRate = 44100.0; // the host rate
};

/** Glides `gate` towards the pattern's step at every sample and blends `wet` towards `dry` by it.
    `firstSample` is the offset of this stretch within the host block, so a block processed in
    pieces lands on the same steps as the whole. With no channels the gate still runs. */
void applySequencerGate (float& gate,
                         juce::dsp::AudioBlock<float> wet,
                         juce::dsp::AudioBlock<const float> dry,
                         int numSamples,
                         const SequencerPattern& pattern,
                         const SequencerClock& clock,
                         int firstSample);

/** The step (0 .. length - 1) sounding at sample n of a block. */
int sequencerStepAt (const SequencerClock& clock, int length, int n) noexcept;
} // namespace quorl::plugins::ombrel
