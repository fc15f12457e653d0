#include "HalfBandFilters.h"

#include <juce_dsp/juce_dsp.h>

namespace quorl::plugins::ombrel::halfband
{
namespace
{
    using Design = juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure;

    /** The framework's parameters for the stage at `level` at maximum quality, as juce::dsp::Oversampling picks them. */
    Design designUp (int level)
    {
        return juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (
            0.10f * (level == 0 ? 0.5f : 1.0f), -90.0f + 10.0f * static_cast<float> (level));
    }

    Design designDown (int level)
    {
        return juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (
            0.12f * (level == 0 ? 0.5f : 1.0f), -75.0f + 10.0f * static_cast<float> (level));
    }

    /** Fills the lanes of one channel: the delayed path's first entry is the pure delay the
        polyphase structure implies, which the framework skips, and so does this. */
    void fill (std::array<Lanes, maxSections>& sections, int length, const Design& design)
    {
        const auto put = [&] (size_t lane, const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& path, int skip) {
            const auto count = path.size() - skip;
            for (int s = 0; s < length; ++s)
            {
                const auto real = s - (length - count); // leading sections of the shorter cascade pass through
                const auto alpha = real < 0 ? 1.0f : path.getObjectPointer (real + skip)->coefficients[0];
                for (size_t channel = 0; channel < 2; ++channel)
                    sections[static_cast<size_t> (s)].lane[2 * channel + lane] = alpha;
            }
        };
        put (0, design.directPath, 0);
        put (1, design.delayedPath, 1);
    }
} // namespace

const std::array<LevelCoefficients, numLevels>& coefficients()
{
    static const auto designed = [] {
        std::array<LevelCoefficients, numLevels> result {};
        for (int level = 0; level < numLevels; ++level)
        {
            auto& stage = result[static_cast<size_t> (level)];
            fill (stage.up, upSections (level), designUp (level));
            fill (stage.down, downSections (level), designDown (level));
        }
        return result;
    }();
    return designed;
}
} // namespace quorl::plugins::ombrel::halfband
