/*
 * Counts heap allocations and mutex locks while processBlock runs and expects none, since either
 * could stall the audio thread. The first test proves that the counter notices both, without which
 * the zeros in the second would mean nothing. The second builds a prepared processor for each mode
 * and starts counting only once all set-up is done.
 */
#include "support/AllocationCounter.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quorl::test;

namespace
{
struct Mode
{
    float oversampling;
    float ghost;
    float sequencer;
    int channels;
};
} // namespace

TEST (RealtimeSafety, TheCounterSeesAllocationsAndLocks)
{
    ScopedAllocationCount count;
    std::vector<int> grown;
    // Growing an empty vector to 100 or more elements has to go to the heap.
    grown.resize (static_cast<size_t> (count.allocationCount() + 100));
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    EXPECT_GE (count.allocationCount(), 1);
    EXPECT_GE (count.lockCount(), 1);
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksInAnyMode)
{
    // Every combination is tried: 3 * 2 * 2 * 2 = 24 modes.
    std::vector<Mode> modes;
    for (const float oversampling : { 0.0f, 1.0f, 2.0f })
        for (const float ghost : { 0.0f, 0.8f })
            for (const float sequencer : { 0.0f, 1.0f })
                for (const int channels : { 1, 2 })
                    modes.push_back ({ oversampling, ghost, sequencer, channels });

    constexpr int announced = 256;
    // Odd sizes, empty blocks and blocks longer than announced.
    const int blockSizes[] = { 1, 0, 17, 255, 256, 1000, 4096 };

    for (const auto& mode : modes)
    {
        SCOPED_TRACE (juce::String (mode.oversampling) + " ghost " + juce::String (mode.ghost) + " seq "
                      + juce::String (mode.sequencer) + " ch " + juce::String (mode.channels));
        QuorlAudioProcessor processor;
        const auto set = mode.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        // The layout must be set before prepareToPlay, which gets the processor ready for that
        // channel count.
        ASSERT_TRUE (processor.setBusesLayout ({ { set }, { set } }));
        processor.prepareToPlay (48000.0, announced);
        setValue (processor, "oversamplingMode", mode.oversampling);
        setValue (processor, "ghost", mode.ghost);
        setValue (processor, "sequencerEnabled", mode.sequencer);
        setValue (processor, "step1", 1.0f);

        FixedPlayHead playHead;
        playHead.ppq = 1.5;
        playHead.bpm = 97.0;
        processor.setPlayHead (&playHead);

        // As long as the largest block, so each block below fits inside it.
        auto audio = makeSine (mode.channels, 4096, 48000.0, 220.0, 0.9f);
        juce::MidiBuffer midi;

        // Must come after the processor, the sine and the settings, whose own allocations would
        // otherwise be counted.
        ScopedAllocationCount count;
        for (const auto size : blockSizes)
        {
            // Refers to the sine's memory and allocates none itself. Each block starts at sample
            // 0, so later ones process audio that earlier ones have already changed.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), mode.channels, 0, size);
            processor.processBlock (block, midi);
        }
        // The count covers all seven blocks together, so a failure names the mode but not the
        // block size.
        EXPECT_EQ (count.allocationCount(), 0);
        EXPECT_EQ (count.lockCount(), 0);
    }
}
