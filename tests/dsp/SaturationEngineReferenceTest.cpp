// The engine runs its chain in vectorised passes with its own tanh and sine; here it must match the
// chain written out plainly, sample by sample, with the standard library's functions.
#include "ReferenceChain.h"
#include "dsp/SaturationEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

using quorl::plugins::ombrel::SaturationEngine;
using quorl::plugins::ombrel::Settings;
using quorl::test::ReferenceChain;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

struct Signal
{
    const char* name;
    std::vector<float> (*make) (size_t length, float rate);
};

const Signal signals[] = {
    { "sine", [] (size_t length, float rate) {
          std::vector<float> x (length);
          for (size_t n = 0; n < x.size(); ++n)
              x[n] = 0.8f * std::sin (twoPi * 997.0f * static_cast<float> (n) / rate);
          return x;
      } },
    { "noise", [] (size_t length, float) {
          // The fixed seed gives the same noise on every call, so a failing case can be run again
          // with identical samples. They lie from -0.9 up to just under 0.9.
          juce::Random random (17);
          std::vector<float> x (length);
          for (auto& sample : x)
              sample = 0.9f * (2.0f * random.nextFloat() - 1.0f);
          return x;
      } },
    { "silence after loud", [] (size_t length, float rate) {
          // The second half stays at zero, so the chain's level follower, filters and offset
          // removal are also compared while they decay and not just while they are driven.
          std::vector<float> x (length, 0.0f);
          for (size_t n = 0; n < x.size() / 2; ++n)
              x[n] = std::sin (twoPi * 150.0f * static_cast<float> (n) / rate);
          return x;
      } },
};

// Some blocks are longer than the pieces the engine works in, some are not a multiple of them.
constexpr size_t blockSizes[] = { 1, 300, 17, 1024, 256, 513 };

/** The signal, and in stereo the signal at half level beside it. */
std::vector<std::vector<float>> channelsOf (const Signal& signal, size_t length, float rate, size_t numChannels)
{
    std::vector<std::vector<float>> channels (numChannels, signal.make (length, rate));
    for (size_t c = 1; c < numChannels; ++c)
        for (auto& sample : channels[c])
            sample *= 0.5f;
    return channels;
}

/** Calls process (block, channels) on the channels in the uneven blocks; false as soon as it does. */
template <typename Process>
bool inBlocks (std::vector<std::vector<float>>& channels, Process&& process)
{
    const auto length = channels.front().size();
    for (size_t start = 0, block = 0; start < length; ++block)
    {
        // The sizes repeat in turn and the last block is cut to what remains: 4250 samples take
        // two rounds of 2111, then blocks of 1 and 27.
        const auto count = juce::jmin (blockSizes[block % std::size (blockSizes)], length - start);
        // Two slots, so at most two channels. The block built from them points into the vectors,
        // which means process overwrites the samples in place.
        float* pointers[2] {};
        for (size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + start;
        if (! process (juce::dsp::AudioBlock<float> (pointers, channels.size(), count)))
            return false;
        start += count;
    }
    return true;
}

double largestDifference (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    double largest = 0.0;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t n = 0; n < a[c].size(); ++n)
            largest = juce::jmax (largest, std::abs (static_cast<double> (a[c][n]) - b[c][n]));
    return largest;
}

/** Runs the signal (and, in stereo, the signal at half level beside it) through the engine in uneven
    blocks and through a reference chain per channel; returns the largest difference on any channel, or
    -1 when a block ran on other instructions than `set`. */
double largestDeviation (const Settings& settings, float rate, const Signal& signal, size_t numChannels,
                         SaturationEngine::InstructionSet set)
{
    // Stereo at 44.1 kHz runs unprepared, as the processor does before its first prepare; the others
    // are 8x oversampled rates, whose 3.5 ms ghost delay needs the line that prepare sizes for them.
    SaturationEngine engine;
    // Pins the kernel, since a new engine otherwise picks the widest one the machine supports.
    engine.setInstructionSet (set);
    if (rate > 44100.0f || numChannels == 1)
        engine.prepare (rate / 8.0, static_cast<int> (numChannels));

    // 4096 samples follow the ghost delay, so the delayed voice is compared at each rate: at
    // 1536000 Hz the delay is 5376 samples and the length 9472.
    const auto length = static_cast<size_t> (rate * 0.0035f) + 4096;
    auto channels = channelsOf (signal, length, rate, numChannels);

    // The expected output has to be worked out first, because the engine run below overwrites
    // channels. Each channel gets a new reference, as the chain carries filter, phase and offset
    // state from sample to sample.
    std::vector<std::vector<float>> expected;
    for (const auto& input : channels)
    {
        ReferenceChain reference (settings, rate);
        auto& out = expected.emplace_back();
        for (const auto x : input)
            out.push_back (reference.process (x));
    }

    const auto ranOnSet = inBlocks (channels, [&] (juce::dsp::AudioBlock<float> block) {
        engine.processBlockInternal (block, settings, rate);
        // Returning false ends the run at the first block that another kernel handled, so its
        // numbers are not credited to the chosen one.
        return engine.getInstructionSetOfLastBlock() == set;
    });
    return ranOnSet ? largestDifference (channels, expected) : -1.0;
}

/** What the engine gives oversampled, and what the framework's oversampler gives around the engine's
    chain alone and around the plain reference chain. */
struct Oversampled
{
    std::vector<std::vector<float>> engine, framework, reference;
    bool ranOnSet;
};

Oversampled oversampled (const Settings& settings, double hostRate, int mode, const Signal& signal, size_t numChannels,
                         SaturationEngine::InstructionSet set)
{
    const auto factor = SaturationEngine::getOversamplingFactor (mode);
    // The chain must be told the raised rate at which the framework's oversampler hands over its
    // blocks, or filter corners and ghost delay would differ between the runs.
    const auto rate = static_cast<float> (static_cast<double> (factor) * hostRate);
    const auto input = channelsOf (signal, static_cast<size_t> (hostRate * 0.0035) + 2048, static_cast<float> (hostRate), numChannels);

    // Two engines, because each keeps its own state: the first does its own oversampling through
    // process, the second only supplies the chain between the framework's filters.
    SaturationEngine engine, chainAlone;
    for (auto* e : { &engine, &chainAlone })
    {
        e->setInstructionSet (set);
        e->prepare (hostRate, static_cast<int> (numChannels));
    }

    Oversampled out { input, input, input, false };
    out.ranOnSet = inBlocks (out.engine, [&] (juce::dsp::AudioBlock<float> block) {
        engine.process (block, settings, mode);
        return engine.getInstructionSetOfLastBlock() == set;
    });

    // Runs a chain between the framework's up and down filters. A new oversampler per call keeps
    // the filter history of one run out of the next.
    const auto framework = [&] (std::vector<std::vector<float>>& channels, auto&& chain) {
        // JUCE takes the number of doubling stages here, not the factor: mode 0 gives one stage
        // and 2x, mode 2 three stages and 8x.
        juce::dsp::Oversampling<float> oversampler (numChannels, static_cast<size_t> (mode + 1),
                                                    juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        // The largest block the oversampler may be given. It matches the largest entry of
        // blockSizes, so a bigger entry there needs a bigger number here.
        oversampler.initProcessing (1024);
        inBlocks (channels, [&] (juce::dsp::AudioBlock<float> block) {
            // The raised block lies in the oversampler's own buffer. The chain changes it there,
            // and processSamplesDown then filters that buffer back into block.
            chain (oversampler.processSamplesUp (block));
            oversampler.processSamplesDown (block);
            return true;
        });
    };
    framework (out.framework, [&] (juce::dsp::AudioBlock<float> up) { chainAlone.processBlockInternal (up, settings, rate); });

    std::vector<ReferenceChain> references (numChannels, ReferenceChain (settings, rate));
    framework (out.reference, [&] (juce::dsp::AudioBlock<float> up) {
        for (size_t c = 0; c < numChannels; ++c)
            for (auto& sample : juce::Span (up.getChannelPointer (c), up.getNumSamples()))
                sample = references[c].process (sample);
    });
    return out;
}

// Compares bytes, so it is stricter than ==: 0.0f and -0.0f count as different. The sizes come
// from a, and b must match them.
bool bitForBit (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    for (size_t c = 0; c < a.size(); ++c)
        if (std::memcmp (a[c].data(), b[c].data(), a[c].size() * sizeof (float)) != 0)
            return false;
    return true;
}

/** Calls test (settings, signal, channels, description) for each row of the reference table. */
template <typename Test>
void forEachCase (Test&& test)
{
    // 216 rows in all, 72 per signal. The tones take the chain's three branches (below, at and
    // above zero), and a ghost of 0 skips the ghost voice while 0.6 runs it.
    for (const auto& signal : signals)
        for (const float intensity : { 0.0f, 0.5f, 1.0f })
            for (const float tone : { -1.0f, 0.0f, 0.7f })
                for (const float ghost : { 0.0f, 0.6f })
                    for (const bool incantation : { false, true })
                        for (const size_t channels : { 1u, 2u })
                            test (Settings { intensity, tone, ghost, incantation, 0.0f }, signal, channels,
                                  juce::String (signal.name) + ", intensity " + juce::String (intensity) + ", tone "
                                      + juce::String (tone) + ", ghost " + juce::String (ghost)
                                      + (incantation ? ", incantation, " : ", ") + juce::String (channels) + " channels");
}
} // namespace

/** Each instruction set the engine can run on, whichever the machine would pick. */
class SaturationEngineReference : public testing::TestWithParam<SaturationEngine::InstructionSet>
{
};

// Runs the 216 rows at four rates, 864 comparisons per instruction set. The checks do not stop at
// a failure, so one run shows every row that is off.
TEST_P (SaturationEngineReference, MatchesThePlainChainWithinFloatRounding)
{
    if (! SaturationEngine::isSupported (GetParam()))
        GTEST_SKIP() << "this processor lacks the instructions";

    double largest = 0.0;

    for (const float rate : { 44100.0f, 192000.0f, 352800.0f, 1536000.0f })
        forEachCase ([&] (const Settings& settings, const Signal& signal, size_t channels, const juce::String& description) {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + description);
            const auto deviation = largestDeviation (settings, rate, signal, channels, GetParam());
            // Needed beside the upper bound, which the -1 for a wrong kernel would pass.
            EXPECT_GE (deviation, 0.0) << "another kernel than the one chosen processed the block";
            // An absolute bound: the reference output lies within -1 to 1, and just below 1
            // neighbouring floats are about 6e-8 apart, so this allows some 17 steps.
            EXPECT_LE (deviation, 1.0e-6);
            largest = juce::jmax (largest, deviation);
        });

    RecordProperty ("largestDeviation", juce::String (largest, 3, true).toStdString());
    std::printf ("largest deviation %.3g\n", largest);
}

TEST_P (SaturationEngineReference, OversampledIsTheFrameworksOversamplerBitForBit)
{
    if (! SaturationEngine::isSupported (GetParam()))
        GTEST_SKIP() << "this processor lacks the instructions";

    double largest = 0.0;

    for (const double hostRate : { 44100.0, 192000.0 })
        for (const int mode : { 0, 1, 2 })
            forEachCase ([&] (const Settings& settings, const Signal& signal, size_t channels, const juce::String& description) {
                SCOPED_TRACE (juce::String (hostRate) + " Hz x" + juce::String (SaturationEngine::getOversamplingFactor (mode))
                              + ", " + description);
                const auto out = oversampled (settings, hostRate, mode, signal, channels, GetParam());
                EXPECT_TRUE (out.ranOnSet) << "another kernel than the one chosen processed the block";
                // Both sides run the engine's own chain, so exact equality can be asked for, and a
                // mismatch points at the oversampling around it. The plain chain uses other tanh
                // and sine functions and is held to the tolerance below instead.
                EXPECT_TRUE (bitForBit (out.engine, out.framework));
                const auto deviation = largestDifference (out.engine, out.reference);
                EXPECT_LE (deviation, 1.0e-6);
                largest = juce::jmax (largest, deviation);
            });

    RecordProperty ("largestDeviation", juce::String (largest, 3, true).toStdString());
    std::printf ("largest deviation from the plain chain between the framework's filters %.3g\n", largest);
}

INSTANTIATE_TEST_SUITE_P (InstructionSets, SaturationEngineReference,
                          testing::Values (SaturationEngine::InstructionSet::baseline,
                                           SaturationEngine::InstructionSet::avx2),
                          [] (const auto& testCase) {
                              // Anything but baseline is named Avx2. A third set needs a name of
                              // its own here, as GoogleTest refuses duplicate test names.
                              return testCase.param == SaturationEngine::InstructionSet::baseline ? std::string ("Baseline")
                                                                                              : std::string ("Avx2");
                          });

TEST (SaturationEngineInstructions, TheBaselineIsAlwaysThereAndTheWidestIsPicked)
{
    using Set = SaturationEngine::InstructionSet;
    EXPECT_TRUE (SaturationEngine::isSupported (Set::baseline));

    SaturationEngine engine;
    EXPECT_EQ (engine.getInstructionSet(), SaturationEngine::isSupported (Set::avx2) ? Set::avx2 : Set::baseline);
    // An explicit choice must hold even where the wider set is available.
    engine.setInstructionSet (Set::baseline);
    EXPECT_EQ (engine.getInstructionSet(), Set::baseline);
}
