#include "ReferenceChain.h"
#include "dsp/SaturationEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using quorl::plugins::ombrel::SaturationEngine;
using quorl::plugins::ombrel::Settings;

namespace
{
constexpr double fs = 48000.0;

std::vector<float> sine (int samples, double frequency, float amplitude, double rate = fs)
{
    std::vector<float> out (static_cast<size_t> (samples));
    for (int n = 0; n < samples; ++n)
        out[static_cast<size_t> (n)] = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * n / rate));
    return out;
}

/** Runs mono samples through a fresh engine (no oversampling) in blocks of `blockSize`. */
std::vector<float> run (std::vector<float> samples, const Settings& settings, float rate = static_cast<float> (fs),
                        int blockSize = 0, SaturationEngine* engine = nullptr)
{
    SaturationEngine local;
    auto& e = engine != nullptr ? *engine : local;
    const auto total = static_cast<int> (samples.size());
    const auto step = blockSize > 0 ? blockSize : juce::jmax (total, 1);
    for (int start = 0; start < total; start += step)
    {
        float* channel = samples.data() + start;
        e.processBlockInternal (juce::dsp::AudioBlock<float> (&channel, 1, static_cast<size_t> (juce::jmin (step, total - start))),
                                settings, rate);
    }
    return samples;
}

double rmsFrom (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t n = from; n < x.size(); ++n)
        sum += static_cast<double> (x[n]) * x[n];
    return std::sqrt (sum / static_cast<double> (x.size() - from));
}

/** The chain as it was before the offset removal, from the plain reference. */
std::vector<float> runBeforeOffsetRemoval (std::vector<float> samples, const Settings& settings)
{
    quorl::test::ReferenceChain chain (settings, static_cast<float> (fs));
    for (auto& sample : samples)
        sample = chain.shape (sample);
    return samples;
}

/** Small-signal gain in dB of the engine, or of the chain before the offset removal, on a steady sine. */
double gainDb (const Settings& settings, double frequency, bool beforeOffsetRemoval = false)
{
    const auto input = sine (48000, frequency, 1.0e-3f);
    const auto output = beforeOffsetRemoval ? runBeforeOffsetRemoval (input, settings) : run (input, settings);
    return juce::Decibels::gainToDecibels (rmsFrom (output, 24000) / rmsFrom (input, 24000));
}

double meanFrom (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t n = from; n < x.size(); ++n)
        sum += x[n];
    return sum / static_cast<double> (x.size() - from);
}

Settings neutral()
{
    return { 0.0f, 0.0f, 0.0f, false, 0.0f };
}
} // namespace

TEST (SaturationEngine, SmallSignalGainIsDriveTimesSaturatorSlope)
{
    const auto expected = 2.0 + juce::Decibels::gainToDecibels (1.35 / std::tanh (1.35)); // about 5.8 dB
    EXPECT_NEAR (gainDb (neutral(), 1000.0), expected, 0.02);
    EXPECT_NEAR (expected, 5.8, 0.05);
}

TEST (SaturationEngine, ToneTiltsAroundTheCorner)
{
    // Below zero the tilt adds 0.4 |t| of a one-pole low-pass (800 Hz down to 350 Hz); above zero it
    // adds t / 2 of what lies above an 800 Hz low-pass. Expected gains from that filter's response.
    const auto tiltGainDb = [] (float tone, double frequency) {
        const auto corner = tone < 0.0f ? 800.0 - 450.0 * std::abs (tone) : 800.0;
        const auto a = std::exp (-juce::MathConstants<double>::twoPi * corner / fs);
        const auto w = juce::MathConstants<double>::twoPi * frequency / fs;
        const auto lowPass = (1.0 - a) / (1.0 - a * std::polar (1.0, -w));
        const auto tilt = tone < 0.0f ? 1.0 + 0.4 * std::abs (tone) * lowPass
                                      : 1.0 + 0.5 * tone * (1.0 - lowPass);
        return juce::Decibels::gainToDecibels (std::abs (tilt));
    };

    const auto reference = gainDb (neutral(), 1000.0);
    for (const float tone : { 0.0f, -1.0f, -0.5f, 1.0f, 0.4f })
        for (const double frequency : { 60.0, 1000.0, 12000.0 })
        {
            SCOPED_TRACE (juce::String (tone) + " at " + juce::String (frequency) + " Hz");
            auto settings = neutral();
            settings.tone = tone;
            EXPECT_NEAR (gainDb (settings, frequency) - reference, tiltGainDb (tone, frequency), 0.02);
        }

    // The extremes in plain numbers: about +2.9 dB of lows at -1, close to +3.5 dB of highs at +1.
    EXPECT_NEAR (tiltGainDb (-1.0f, 30.0), 2.9, 0.05);
    EXPECT_NEAR (tiltGainDb (1.0f, 20000.0), 3.5, 0.15);
}

TEST (SaturationEngine, GhostVoiceSwitchesOnJustAboveAThousandth)
{
    const auto input = sine (9600, 7000.0, 0.5f);
    auto settings = neutral();
    settings.intensity = 0.6f;
    const auto dry = run (input, settings);

    settings.ghost = 0.001f;
    EXPECT_EQ (run (input, settings), dry);

    settings.ghost = 0.0011f;
    EXPECT_NE (run (input, settings), dry);
}

TEST (SaturationEngine, IncantationCompensatesTheDrive)
{
    auto settings = neutral();
    settings.intensity = 1.0f;
    const auto input = sine (4800, 440.0, 1.0e-4f);
    const auto plain = run (input, settings);
    settings.incantation = true;
    const auto compensated = run (input, settings);

    const auto expectedRatio = std::pow (10.0, -10.8 / 20.0);
    for (size_t n = 100; n < input.size(); n += 37)
    {
        if (std::abs (plain[n]) > 1.0e-4f)
        {
            EXPECT_NEAR (compensated[n] / plain[n], expectedRatio, 1.0e-4) << n;
        }
    }
}

TEST (SaturationEngine, OutputNeverLeavesFullScale)
{
    std::vector<float> square (4800);
    for (size_t n = 0; n < square.size(); ++n)
        square[n] = (n / 50) % 2 == 0 ? 1.0f : -1.0f;

    Settings settings { 1.0f, 1.0f, 1.0f, false, 12.0f };
    const auto out = run (square, settings);
    float peak = 0.0f;
    for (auto y : out)
    {
        ASSERT_LE (std::abs (y), 1.0f);
        peak = juce::jmax (peak, std::abs (y));
    }
    EXPECT_EQ (peak, 1.0f);
}

TEST (SaturationEngine, OffsetRemovalKeepsTheSmallSignalResponse)
{
    // A 3 Hz high-pass: within 0.1 dB from 40 Hz up and within 0.5 dB at 20 Hz.
    for (const auto& settings : { Settings {}, Settings { 0.82f, -0.95f, 0.0f, true, -4.0f } })
        for (const double frequency : { 20.0, 40.0, 100.0, 1000.0, 10000.0, 20000.0 })
        {
            SCOPED_TRACE (juce::String (frequency) + " Hz, tone " + juce::String (settings.tone));
            EXPECT_NEAR (gainDb (settings, frequency), gainDb (settings, frequency, true), frequency < 40.0 ? 0.5 : 0.1);
        }
}

TEST (SaturationEngine, OffsetRemovalHoldsFullScaleAndStillSettlesTheMean)
{
    // Here the even bend pins the clipped output near +1 (a mean of about 0.96) with brief dips to -1,
    // which taking the offset away would carry towards -2.
    const auto output = run (sine (96000, 30.0, 1.0f), Settings { 1.0f, -1.0f, 0.0f, false, 0.0f });

    const auto [lowest, highest] = std::minmax_element (output.begin(), output.end());
    EXPECT_EQ (*lowest, -1.0f);
    EXPECT_LE (*highest, 1.0f);
    EXPECT_LT (std::abs (meanFrom (output, 48000)), 1.0e-3);
}

TEST (SaturationEngine, OffsetRemovalLeavesNoSteadyOffsetAtTheHighestRate)
{
    // At 8x 96 kHz the removal's step per sample is a few hundred-thousandths of the offset, which
    // single precision would round away a thousandth short of zero.
    const auto rate = 8.0f * 96000.0f;
    const auto output = run (std::vector<float> (static_cast<size_t> (rate), 0.3f), Settings { 0.5f, -1.0f, 0.0f, false, 0.0f }, rate);
    EXPECT_LT (std::abs (meanFrom (output, output.size() - 1000)), 1.0e-5);
}

TEST (SaturationEngine, ProcessesOnlyThePreparedChannels)
{
    SaturationEngine engine;
    engine.prepare (fs, 1);

    auto left = sine (256, 440.0, 0.3f);
    auto right = left;
    float* channels[] = { left.data(), right.data() };
    engine.processBlockInternal (juce::dsp::AudioBlock<float> (channels, 2, 256), neutral(), static_cast<float> (fs));

    EXPECT_EQ (right, sine (256, 440.0, 0.3f));
    EXPECT_NE (left, right);
}

TEST (SaturationEngine, StateRunsOnAcrossBlocksAndEmptyBlocksChangeNothing)
{
    const auto input = sine (6000, 5000.0, 0.8f);
    Settings settings { 0.7f, -0.4f, 0.8f, true, -2.0f };
    const auto whole = run (input, settings);

    SaturationEngine engine;
    std::vector<float> pieces;
    for (size_t start = 0; start < input.size(); start += 97)
    {
        // An empty block between every two real ones must not disturb anything.
        engine.processBlockInternal (juce::dsp::AudioBlock<float>(), settings, static_cast<float> (fs));
        std::vector<float> chunk (input.begin() + static_cast<long> (start),
                                  input.begin() + static_cast<long> (juce::jmin (start + 97, input.size())));
        chunk = run (chunk, settings, static_cast<float> (fs), 0, &engine);
        pieces.insert (pieces.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ (pieces, whole);
}

TEST (SaturationEngine, GhostDelayIsThreeAndAHalfMillisecondsAtEveryRate)
{
    // An impulse reaches the ghost line at once; the voice first sounds dg samples later.
    for (const double hostRate : { 44100.0, 48000.0, 192000.0, 384000.0 })
    {
        for (const int factor : { 1, 2, 8 })
        {
            const auto rate = static_cast<float> (hostRate * factor);
            const auto expectedDelay = static_cast<size_t> (rate * 0.0035f);
            SCOPED_TRACE (juce::String (hostRate) + " x" + juce::String (factor));

            std::vector<float> impulse (expectedDelay + 64, 0.0f);
            impulse[0] = 0.5f;
            Settings settings { 0.5f, 0.0f, 0.0f, false, -12.0f };

            SaturationEngine plain, ghosted;
            plain.prepare (hostRate, 1);
            ghosted.prepare (hostRate, 1);
            const auto without = run (impulse, settings, rate, 512, &plain);
            settings.ghost = 1.0f;
            const auto with = run (impulse, settings, rate, 512, &ghosted);

            size_t firstDifference = 0;
            while (firstDifference < with.size() && with[firstDifference] == without[firstDifference])
                ++firstDifference;
            EXPECT_EQ (firstDifference, expectedDelay);
        }
    }
}
