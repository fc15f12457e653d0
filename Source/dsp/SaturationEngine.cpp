#include "SaturationEngine.h"

#include <cmath>
#include <limits>

namespace quorl::plugins::ombrel
{
namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float ghostDelaySeconds = 0.0035f;
    constexpr int highestOversamplingFactor = 8;

    float clampedOrZero (float value, float low, float high) noexcept
    {
        return std::isfinite (value) ? juce::jlimit (low, high, value) : 0.0f;
    }

    int ghostDelaySamples (float processingRate) noexcept
    {
        return juce::jmax (0, static_cast<int> (processingRate * ghostDelaySeconds));
    }

    /** Everything the chain derives from the settings, computed once per call. */
    struct Coefficients
    {
        float intensity, tone, ghost;
        float driveGain, outputGain;
        float toneCoefficient, attack, release;
        float evenAmount, steepness, steepnessNorm, cubicAmount;
        float ghostHighpass, ghostPhaseStep, ghostSteepness, ghostSteepnessNorm, ghostMix;
        int ghostDelay;
        bool ghostOn;

        Coefficients (const Settings& settings, float fs) noexcept
        {
            intensity = clampedOrZero (settings.intensity, 0.0f, 1.0f);
            tone = clampedOrZero (settings.tone, -1.0f, 1.0f);
            ghost = clampedOrZero (settings.ghost, 0.0f, 1.0f);
            const auto fsT = juce::jmax (fs, 1000.0f);
            // The ghost voice runs at the rate it is given; only a meaningless rate falls back.
            const auto fsGhost = (std::isfinite (fs) && fs > 0.0f) ? fs : fsT;

            const auto driveDb = 2.0f + 28.0f * std::pow (intensity, 1.7f);
            driveGain = juce::Decibels::decibelsToGain (driveDb);
            const auto trimDb = std::isfinite (settings.outputTrimDb) ? settings.outputTrimDb : 0.0f;
            const auto outDb = settings.incantation ? trimDb - 0.36f * driveDb : trimDb;
            outputGain = juce::jmin (juce::Decibels::decibelsToGain (outDb), std::numeric_limits<float>::max());

            const auto cornerHz = tone < 0.0f ? 800.0f - 450.0f * std::abs (tone) : 800.0f;
            toneCoefficient = std::exp (-twoPi * cornerHz / fsT);
            attack = std::exp (-1.0f / (0.003f * fsT));
            release = std::exp (-1.0f / (0.075f * fsT));

            evenAmount = tone < 0.0f ? (0.15f + 0.35f * intensity) * 0.45f * std::abs (tone) : 0.0f;
            steepness = 1.35f + 2.4f * intensity;
            steepnessNorm = std::tanh (steepness);
            cubicAmount = 0.08f + 0.25f * intensity + (tone > 0.0f ? 0.35f * tone : 0.0f);

            ghostHighpass = std::exp (-twoPi * 4500.0f / fsGhost);
            ghostDelay = ghostDelaySamples (fsGhost);
            ghostPhaseStep = twoPi * (40.0f + 80.0f * intensity) / fsGhost;
            ghostSteepness = 1.5f + 2.0f * intensity;
            ghostSteepnessNorm = std::tanh (ghostSteepness);
            ghostMix = 0.35f * ghost;
            ghostOn = ghost > 0.001f;
        }
    };
} // namespace

SaturationEngine::SaturationEngine()
{
    for (auto& line : ghostBuffer)
        line.assign (ghostBufferSize, 0.0f);
}

SaturationEngine::~SaturationEngine()
{
    for (auto slot = oversamplers.rbegin(); slot != oversamplers.rend(); ++slot)
        slot->reset();
}

void SaturationEngine::prepare (double newSampleRate, int maximumBlockSize, int newNumChannels)
{
    sampleRate = juce::jmax (1000.0, newSampleRate);
    numChannels = juce::jlimit (1, maxChannels, newNumChannels);

    for (size_t slot = 0; slot < oversamplers.size(); ++slot)
        oversamplers[slot] = std::make_unique<juce::dsp::Oversampling<float>> (
            static_cast<size_t> (numChannels),
            slot + 1,
            juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
            true,
            false);

    for (auto& oversampler : oversamplers)
        oversampler->initProcessing (static_cast<size_t> (juce::jmax (maximumBlockSize, 16)));

    const auto longestDelay = ghostDelaySamples (static_cast<float> (sampleRate * highestOversamplingFactor));
    for (auto& line : ghostBuffer)
        line.assign (static_cast<size_t> (juce::jmax (ghostBufferSize, longestDelay + 1)), 0.0f);

    reset();
}

void SaturationEngine::reset()
{
    for (auto& oversampler : oversamplers)
        if (oversampler != nullptr)
            oversampler->reset();

    for (int ch = 0; ch < juce::jlimit (1, maxChannels, numChannels); ++ch)
    {
        const auto c = static_cast<size_t> (ch);
        envelope[c] = 0.0f;
        toneState[c] = 0.0f;
        ghostWritePosition[c] = 0;
        ghostHighpassState[c] = 0.0f;
        ghostPhase[c] = 0.0f;
        std::fill (ghostBuffer[c].begin(), ghostBuffer[c].end(), 0.0f);
    }
}

juce::dsp::Oversampling<float>* SaturationEngine::getOversampler (int mode) const noexcept
{
    return juce::isPositiveAndBelow (mode, numOversamplers) ? oversamplers[static_cast<size_t> (mode)].get()
                                                            : nullptr;
}

void SaturationEngine::processBlockInternal (juce::dsp::AudioBlock<float> block, const Settings& settings, float fs)
{
    const auto channels = juce::jmin (static_cast<int> (block.getNumChannels()), numChannels);
    const auto numSamples = static_cast<int> (block.getNumSamples());
    if (channels <= 0 || numSamples <= 0)
        return;

    const Coefficients k (settings, fs);

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto c = static_cast<size_t> (ch);
        auto* samples = block.getChannelPointer (c);
        auto& line = ghostBuffer[c];
        const auto lineLength = static_cast<int> (line.size());
        const auto delay = juce::jmin (k.ghostDelay, lineLength - 1);

        auto low = toneState[c];
        auto env = envelope[c];
        auto write = ghostWritePosition[c];
        auto high = ghostHighpassState[c];
        auto phase = ghostPhase[c];

        for (int n = 0; n < numSamples; ++n)
        {
            const auto x = samples[n];

            low = low + (1.0f - k.toneCoefficient) * (x - low);

            auto y = x;
            if (k.tone < 0.0f)
                y = x + 0.4f * std::abs (k.tone) * low;
            else if (k.tone > 0.0f)
                y = x + 0.5f * k.tone * (x - low);

            const auto level = std::abs (y);
            if (level > env)
                env = k.attack * env + (1.0f - k.attack) * level;
            else
                env = k.release * env + (1.0f - k.release) * level;

            y = (k.driveGain * y) * (1.0f + 0.45f * env * k.intensity);
            y = y + k.evenAmount * y * y;
            y = std::tanh (k.steepness * y) / k.steepnessNorm;
            y = y + k.cubicAmount * y * y * y;

            if (k.ghostOn)
            {
                high = high + (1.0f - k.ghostHighpass) * (y - high);
                line[static_cast<size_t> (write)] = y - high;
                const auto delayed = line[static_cast<size_t> ((write - delay + lineLength) % lineLength)];

                auto ring = 2.0f * std::sin (phase) * delayed;
                phase += k.ghostPhaseStep;
                if (phase > twoPi)
                    phase -= twoPi;

                ring = std::tanh (k.ghostSteepness * ring) / k.ghostSteepnessNorm;
                write = (write + 1) % lineLength;
                y = y + k.ghostMix * ring;
            }

            samples[n] = juce::jlimit (-1.0f, 1.0f, k.outputGain * y);
        }

        toneState[c] = low;
        envelope[c] = env;
        ghostWritePosition[c] = write;
        ghostHighpassState[c] = high;
        ghostPhase[c] = phase;
    }
}
} // namespace quorl::plugins::ombrel
