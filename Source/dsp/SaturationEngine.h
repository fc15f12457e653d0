#pragma once

#include "FactoryPreset.h"
#include "Settings.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace quorl::plugins::ombrel
{
/** The saturation chain: tone tilt, envelope drive, even and odd bends around a normalised tanh,
    the ghost echo voice, the output gain with its clip at full scale, and the removal of the offset
    the even bend leaves. Owns the three oversamplers the processor picks from and the sequencer's
    gate, which must survive re-preparation. */
class SaturationEngine
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int ghostBufferSize = 1024;
    static constexpr int numOversamplers = 3;

    SaturationEngine();
    ~SaturationEngine();

    SaturationEngine (const SaturationEngine&) = delete;
    SaturationEngine& operator= (const SaturationEngine&) = delete;
    SaturationEngine (SaturationEngine&&) = delete;
    SaturationEngine& operator= (SaturationEngine&&) = delete;

    void prepare (double newSampleRate, int maximumBlockSize, int newNumChannels);
    void reset();

    /** Rewrites the block in place; sampleRate is the rate of the samples in the block. */
    void processBlockInternal (juce::dsp::AudioBlock<float> block, const Settings& settings, float sampleRate);

    static const std::array<FactoryPreset, 8>& getFactoryPresets();

    /** The oversampler for mode 0, 1 or 2 (2x, 4x, 8x); null before the first prepare. */
    juce::dsp::Oversampling<float>* getOversampler (int mode) const noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

    /** The sequencer's smoothed gate, 0 (dry) .. 1 (processed). */
    float sequencerGate = 0.0f;

    /** The instructions the chain runs on. The engine picks the widest the processor has; both give
        the same output to within float rounding. */
    enum class InstructionSet
    {
        baseline, // any x86-64 (SSE2) or other processor
        avx2      // 8 floats at a time. Without fused multiply-adds: their different rounding would
                  // build up in the filters' feedback and grow past float rounding of the output.
    };

    static bool isSupported (InstructionSet) noexcept;
    InstructionSet getInstructionSet() const noexcept { return instructionSet; }
    /** Lets tests run the baseline path on a processor that would pick the wide one. Ignored for a
        set the processor lacks. */
    void setInstructionSet (InstructionSet) noexcept;
    /** The instructions the last non-empty block ran on, as recorded by the kernel that ran it. */
    InstructionSet getInstructionSetOfLastBlock() const noexcept { return lastBlockInstructionSet; }

private:
    /** The chain over a block, with the channel count fixed so that both channels share one loop
        wherever the chain goes sample by sample. */
    template <size_t channelCount>
    forcedinline void processInPieces (juce::dsp::AudioBlock<float> block, const Settings& settings, float sampleRate) noexcept;

    /** processInPieces compiled for AVX2. */
    void processWide (juce::dsp::AudioBlock<float> block, const Settings& settings, float sampleRate) noexcept;

    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, numOversamplers> oversamplers;
    std::array<float, maxChannels> envelope {};
    std::array<float, maxChannels> toneState {};
    // Sized for 3.5 ms at the highest processing rate (8x the host rate), never below 1024.
    std::array<std::vector<float>, maxChannels> ghostBuffer;
    std::array<int, maxChannels> ghostWritePosition {};
    std::array<float, maxChannels> ghostHighpassState {};
    std::array<float, maxChannels> ghostPhase {};
    std::array<double, maxChannels> outputOffset {}; // what the offset removal takes away
    double sampleRate = 44100.0;
    int numChannels = 2;
    InstructionSet instructionSet;
    InstructionSet lastBlockInstructionSet = InstructionSet::baseline;
};
} // namespace quorl::plugins::ombrel
