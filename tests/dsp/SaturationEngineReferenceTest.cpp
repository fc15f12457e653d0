// The engine runs its chain in vectorised passes with its own tanh and sine; here it must match the
// chain written out plainly, sample by sample, with the standard library's functions.
#include "dsp/SaturationEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

using quorl::plugins::ombrel::SaturationEngine;
using quorl::plugins::ombrel::Settings;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

/** One channel of the chain, in single precision, step by step as the engine documents it. */
class ReferenceChain
{
public:
    ReferenceChain (const Settings& settings, float rate)
        : i (juce::jlimit (0.0f, 1.0f, settings.intensity)),
          t (juce::jlimit (-1.0f, 1.0f, settings.tone)),
          g (juce::jlimit (0.0f, 1.0f, settings.ghost))
    {
        const auto fsT = juce::jmax (rate, 1000.0f);
        const auto driveDb = 2.0f + 28.0f * std::pow (i, 1.7f);
        drive = juce::Decibels::decibelsToGain (driveDb);
        output = juce::Decibels::decibelsToGain (settings.incantation ? settings.outputTrimDb - 0.36f * driveDb
                                                                      : settings.outputTrimDb);
        const auto corner = t < 0.0f ? 800.0f - 450.0f * std::abs (t) : 800.0f;
        a = std::exp (-twoPi * corner / fsT);
        kA = std::exp (-1.0f / (0.003f * fsT));
        kR = std::exp (-1.0f / (0.075f * fsT));
        q2 = t < 0.0f ? (0.15f + 0.35f * i) * 0.45f * std::abs (t) : 0.0f;
        s = 1.35f + 2.4f * i;
        q3 = 0.08f + 0.25f * i + (t > 0.0f ? 0.35f * t : 0.0f);
        h = std::exp (-twoPi * 4500.0f / rate);
        dg = static_cast<size_t> (rate * 0.0035f);
        step = twoPi * (40.0f + 80.0f * i) / rate;
        sg = 1.5f + 2.0f * i;
    }

    float process (float x)
    {
        L = L + (1.0f - a) * (x - L);

        auto y = x;
        if (t < 0.0f)
            y = x + 0.4f * std::abs (t) * L;
        else if (t > 0.0f)
            y = x + 0.5f * t * (x - L);

        const auto level = std::abs (y);
        e = level > e ? kA * e + (1.0f - kA) * level : kR * e + (1.0f - kR) * level;

        y = (drive * y) * (1.0f + 0.45f * e * i);
        y = y + q2 * y * y;
        y = std::tanh (s * y) / std::tanh (s);
        y = y + q3 * y * y * y;

        if (g > 0.001f)
        {
            H = H + (1.0f - h) * (y - H);
            highPassed.push_back (y - H);
            const auto d = highPassed.size() > dg ? highPassed[highPassed.size() - 1 - dg] : 0.0f;
            auto m = 2.0f * std::sin (phi) * d;
            phi += step;
            if (phi > twoPi)
                phi -= twoPi;
            m = std::tanh (sg * m) / std::tanh (sg);
            y = y + 0.35f * g * m;
        }

        return juce::jlimit (-1.0f, 1.0f, output * y);
    }

private:
    float i, t, g;
    float drive, output, a, kA, kR, q2, s, q3, h, step, sg;
    size_t dg;
    float L = 0.0f, e = 0.0f, H = 0.0f, phi = 0.0f;
    std::vector<float> highPassed; // everything written to the ghost line, oldest first
};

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
          juce::Random random (17);
          std::vector<float> x (length);
          for (auto& sample : x)
              sample = 0.9f * (2.0f * random.nextFloat() - 1.0f);
          return x;
      } },
    { "silence after loud", [] (size_t length, float rate) {
          std::vector<float> x (length, 0.0f);
          for (size_t n = 0; n < x.size() / 2; ++n)
              x[n] = std::sin (twoPi * 150.0f * static_cast<float> (n) / rate);
          return x;
      } },
};

/** Runs a stereo pair (the signal, and the signal at half level) through the engine in uneven blocks
    and through two reference channels; returns the largest difference on either channel. */
double largestDeviation (const Settings& settings, float rate, const Signal& signal, SaturationEngine::InstructionSet set)
{
    // 44.1 kHz runs unprepared, as the processor does before its first prepare; the others are 8x
    // oversampled rates, whose 3.5 ms ghost delay needs the line that prepare sizes for them.
    SaturationEngine engine;
    engine.setInstructionSet (set);
    if (engine.getInstructionSet() != set)
        return -1.0;
    if (rate > 44100.0f)
        engine.prepare (rate / 8.0, 1024, 2);

    const auto length = static_cast<size_t> (rate * 0.0035f) + 4096;
    auto left = signal.make (length, rate);
    auto right = left;
    for (auto& sample : right)
        sample *= 0.5f;

    ReferenceChain referenceLeft (settings, rate), referenceRight (settings, rate);
    std::vector<float> expectedLeft, expectedRight;
    for (size_t n = 0; n < left.size(); ++n)
    {
        expectedLeft.push_back (referenceLeft.process (left[n]));
        expectedRight.push_back (referenceRight.process (right[n]));
    }

    // Some blocks are longer than the pieces the engine works in, some are not a multiple of them.
    const size_t blockSizes[] = { 1, 300, 17, 1024, 256, 513 };
    for (size_t start = 0, block = 0; start < length; ++block)
    {
        const auto count = juce::jmin (blockSizes[block % std::size (blockSizes)], length - start);
        float* channels[] = { left.data() + start, right.data() + start };
        engine.processBlockInternal (juce::dsp::AudioBlock<float> (channels, 2, count), settings, rate);
        start += count;
    }

    double deviation = 0.0;
    for (size_t n = 0; n < left.size(); ++n)
        deviation = juce::jmax (deviation,
                                std::abs (static_cast<double> (left[n]) - expectedLeft[n]),
                                std::abs (static_cast<double> (right[n]) - expectedRight[n]));
    return deviation;
}
} // namespace

/** Each instruction set the engine can run on, whichever the machine would pick. */
class SaturationEngineReference : public testing::TestWithParam<SaturationEngine::InstructionSet>
{
};

TEST_P (SaturationEngineReference, MatchesThePlainChainWithinFloatRounding)
{
    if (! SaturationEngine::isSupported (GetParam()))
        GTEST_SKIP() << "this processor lacks the instructions";

    double largest = 0.0;

    for (const float rate : { 44100.0f, 192000.0f, 352800.0f, 1536000.0f })
        for (const auto& signal : signals)
            for (const float intensity : { 0.0f, 0.5f, 1.0f })
                for (const float tone : { -1.0f, 0.0f, 0.7f })
                    for (const float ghost : { 0.0f, 0.6f })
                        for (const bool incantation : { false, true })
                        {
                            const Settings settings { intensity, tone, ghost, incantation, 0.0f };
                            SCOPED_TRACE (juce::String (rate) + " Hz, " + signal.name + ", intensity " + juce::String (intensity)
                                          + ", tone " + juce::String (tone) + ", ghost " + juce::String (ghost)
                                          + (incantation ? ", incantation" : ""));
                            const auto deviation = largestDeviation (settings, rate, signal, GetParam());
                            EXPECT_GE (deviation, 0.0) << "the engine did not take the instruction set";
                            EXPECT_LE (deviation, 1.0e-6);
                            largest = juce::jmax (largest, deviation);
                        }

    RecordProperty ("largestDeviation", juce::String (largest, 3, true).toStdString());
    std::printf ("largest deviation %.3g\n", largest);
}

INSTANTIATE_TEST_SUITE_P (InstructionSets, SaturationEngineReference,
                          testing::Values (SaturationEngine::InstructionSet::baseline,
                                           SaturationEngine::InstructionSet::avx2),
                          [] (const auto& info) {
                              return info.param == SaturationEngine::InstructionSet::baseline ? std::string ("Baseline")
                                                                                              : std::string ("Avx2");
                          });

TEST (SaturationEngineInstructions, TheBaselineIsAlwaysThereAndTheWidestIsPicked)
{
    using Set = SaturationEngine::InstructionSet;
    EXPECT_TRUE (SaturationEngine::isSupported (Set::baseline));

    SaturationEngine engine;
    EXPECT_EQ (engine.getInstructionSet(), SaturationEngine::isSupported (Set::avx2) ? Set::avx2 : Set::baseline);
    engine.setInstructionSet (Set::baseline);
    EXPECT_EQ (engine.getInstructionSet(), Set::baseline);
}
