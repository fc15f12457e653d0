#pragma once

#include "dsp/Settings.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace quorl::test
{
/** One channel of the engine's chain, in single precision, step by step as the engine documents it,
    with the standard library's functions. */
class ReferenceChain
{
public:
    ReferenceChain (const plugins::ombrel::Settings& settings, float rate)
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
        follow = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * 3.0 / fsT);
    }

    /** The chain with its offset removal: a 3 Hz one-pole high-pass after the clip whose follower
        tracks the held output. */
    float process (float x)
    {
        const auto y = juce::jlimit (-1.0, 1.0, shape (x) - offset);
        offset += follow * y;
        return static_cast<float> (y);
    }

    /** The chain up to and including the clip: the whole chain as it was before the offset removal. */
    float shape (float x)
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
    static constexpr float twoPi = juce::MathConstants<float>::twoPi;

    float i, t, g;
    float drive, output, a, kA, kR, q2, s, q3, h, step, sg;
    double follow;
    size_t dg;
    float L = 0.0f, e = 0.0f, H = 0.0f, phi = 0.0f;
    double offset = 0.0;
    std::vector<float> highPassed; // everything written to the ghost line, oldest first
};
} // namespace quorl::test
