#pragma once

#include "ChainCoefficients.h"
#include "FactoryPreset.h"
#include "HalfBandFilters.h"
#include "Settings.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace quorl::plugins::ombrel
{
/** The saturation chain: tone tilt, envelope drive, even and odd bends around a normalised tanh,
    the ghost echo voice, the output gain with its clip at full scale, and the removal of the offset
    the even bend leaves; around it, half-band filters for 2x, 4x and 8x oversampling, of the
    framework's design and run by the engine's own code (HalfBandFilters), each factor with filters
    of its own. Owns the sequencer's gate, which must survive re-preparation. */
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

    void prepare (double newSampleRate, int newNumChannels);
    void reset();

    /** The chain alone, in place, at sampleRate, the rate of the samples in the block. */
    void processBlockInternal (juce::dsp::AudioBlock<float> block, const Settings& settings, float sampleRate);

    /** Oversamples the block by 2, 4 or 8 (mode 0, 1 or 2), runs the chain at that rate and filters
        the result back down, in place; the same, bit for bit, as juce::dsp::Oversampling with
        filterHalfBandPolyphaseIIR at maximum quality and without latency compensation around
        processBlockInternal. Before the first prepare, the chain alone at the host rate. */
    void process (juce::dsp::AudioBlock<float> block, const Settings& settings, int mode);

    static int getOversamplingFactor (int mode) noexcept { return 2 << juce::jlimit (0, numOversamplers - 1, mode); }

    static const std::array<FactoryPreset, 8>& getFactoryPresets();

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

    /** The chain's pieces: short enough that a piece and its scratch stay in the first-level cache. */
    static constexpr size_t pieceSize = 128;

private:
    /** The block through the chain at `levels` stages of oversampling (0 for none), with the channel
        count fixed so that both channels share one loop wherever the chain goes sample by sample. */
    template <size_t channelCount>
    forcedinline void processAt (int levels, juce::dsp::AudioBlock<float> block, const Settings& settings, float sampleRate) noexcept;

    template <size_t channelCount>
    class HostRatePieces;
    template <size_t channelCount, int levels>
    class OversampledPieces;

    /** The chain over the pieces that `pieces` hands out, in order. */
    template <size_t channelCount, typename Pieces>
    forcedinline void runChain (Pieces& pieces, const Settings& settings, float sampleRate) noexcept;

    /** What the chain derives from the settings at `rate`, worked out again only when they change:
        with short blocks the transcendental functions would otherwise cost a noticeable share. */
    const ChainCoefficients& coefficientsFor (const Settings&, float rate) noexcept;

    void processOn (InstructionSet, int levels, juce::dsp::AudioBlock<float> block, const Settings& settings, float sampleRate) noexcept;

    /** processAt compiled for AVX2. */
    void processWide (int levels, juce::dsp::AudioBlock<float> block, const Settings& settings, float sampleRate) noexcept;

    /** The samples between the stages, a piece at a time. */
    struct OversamplingPieces
    {
        // The top rate's last three pieces: one on its way down, one in the chain, one just up.
        alignas (16) std::array<std::array<std::array<float, pieceSize>, maxChannels>, 3> top;
        // Between stages, both channels' samples in pairs; a level's input on the way up and its
        // output on the way down.
        alignas (16) std::array<std::array<float, pieceSize>, halfband::numLevels> up, down;
    };

    bool prepared = false;
    // The coefficients and what they were worked out for.
    Settings coefficientSettings;
    float coefficientRate = 44100.0f;
    ChainCoefficients coefficients;
    std::array<std::array<halfband::LevelState, halfband::numLevels>, numOversamplers> filterStates {};
    OversamplingPieces oversamplingPieces {};
    std::array<float, maxChannels> envelope {};
    std::array<float, maxChannels> toneState {};
    // Sized for 3.5 ms at the highest processing rate (8x the host rate), never below 1024.
    std::array<std::vector<float>, maxChannels> ghostBuffer;
    std::array<int, maxChannels> ghostWritePosition {};
    std::array<float, maxChannels> ghostHighpassState {};
    float ghostPhase = 0.0f; // the ring modulator's carrier, the same for every channel
    std::array<double, maxChannels> outputOffset {}; // what the offset removal takes away
    double sampleRate = 44100.0;
    int numChannels = 2;
    InstructionSet instructionSet;
    InstructionSet lastBlockInstructionSet = InstructionSet::baseline;
};
} // namespace quorl::plugins::ombrel
