#include "SaturationEngine.h"

#include "HalfBandLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The chain is compiled twice from the same source, for any x86-64 and for AVX2: every
// stage is forced inline into the function that runs the chain, so each copy gets its own instructions.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    #define QUORL_WIDE_KERNEL 1
#else
    #define QUORL_WIDE_KERNEL 0
#endif

namespace quorl::plugins::ombrel
{
namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float ghostDelaySeconds = 0.0035f;
    constexpr int highestOversamplingFactor = 8;

    // The offset removal's corner: far enough below 20 Hz that the lowest audible notes keep their
    // level (within 0.1 dB at 20 Hz, 0.03 dB at 40 Hz), high enough that an offset dies away
    // within half a second (time constant 53 ms).
    constexpr double offsetCornerHz = 3.0;

    float clampedOrZero (float value, float low, float high) noexcept
    {
        return std::isfinite (value) ? juce::jlimit (low, high, value) : 0.0f;
    }

    int ghostDelaySamples (float processingRate) noexcept
    {
        return juce::jmax (0, static_cast<int> (processingRate * ghostDelaySeconds));
    }
} // namespace

ChainCoefficients::ChainCoefficients (const Settings& settings, float fs) noexcept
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

    offsetFollow = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * offsetCornerHz / static_cast<double> (fsT));
}

namespace
{

    // A block runs through the chain in pieces, each stage over a whole piece before the next.
    constexpr size_t pieceSize = SaturationEngine::pieceSize;

    /** What the stages that go sample by sample leave for the vectorised ones, per channel. */
    struct PieceScratch
    {
        std::array<float, pieceSize> envelope; // the envelope follower after each sample
        std::array<float, pieceSize> highPassed; // the ghost line's input
        std::array<float, pieceSize> delayed;    // the ghost line's output
    };

    /** Copies `n` samples in a loop that vectorises. std::copy_n of a few hundred bytes would become a
        string instruction, which takes longer to start than the copy itself takes. */
    forcedinline void copySamples (const float* from, size_t n, float* to) noexcept
    {
        for (size_t i = 0; i < n; ++i)
            to[i] = from[i];
    }

    /** Writes the high-passed piece into the line at `write` and reads the delayed piece, the same as
        sample by sample with each read after its write, and returns the next write position. The
        first `delay` samples read what the line held before the piece, so they are read before the
        piece is written; the rest read the piece itself. Copies, rather than a loop with the
        filters, keep the sample-by-sample loop short. */
    forcedinline int passThroughLine (std::vector<float>& lineStorage, int write, int ghostDelay, PieceScratch& scratch,
                                      size_t count) noexcept
    {
        auto* line = lineStorage.data();
        const auto length = lineStorage.size();
        const auto delay = static_cast<size_t> (juce::jmin (ghostDelay, static_cast<int> (length) - 1));
        const auto start = static_cast<size_t> (write);

        // Copies `n` samples between the line, from or to `position` with wrapping, and a plain array.
        const auto wrapped = [length] (size_t position, size_t n, auto&& copy) {
            const auto first = juce::jmin (n, length - position);
            copy (position, 0, first);
            copy (0, first, n - first);
        };

        const auto fromLine = juce::jmin (delay, count);
        wrapped ((start + length - delay) % length, fromLine, [&] (size_t at, size_t to, size_t n) {
            copySamples (line + at, n, scratch.delayed.data() + to);
        });
        copySamples (scratch.highPassed.data(), count - fromLine, scratch.delayed.data() + fromLine);
        wrapped (start, count, [&] (size_t at, size_t from, size_t n) {
            copySamples (scratch.highPassed.data() + from, n, line + at);
        });
        return static_cast<int> ((start + count) % length);
    }

    forcedinline std::uint32_t bitsOf (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    forcedinline float floatFromBits (std::uint32_t bits) noexcept
    {
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    // Adding 1.5 * 2^23 rounds a float below 2^22 in magnitude to an integer, which then sits in the
    // low mantissa bits of the sum. Unlike a libm rounding call it keeps the loops vectorisable.
    constexpr float integerShift = 12582912.0f;

    /** e^x - 1 for 0 <= x <= 20, within about 2 ulp: a Cody-Waite reduction by ln 2 to |r| <= ln 2 / 2,
        e^r - 1 = r + r^2 q (r) with q a Chebyshev-fitted quartic, and a recombination without cancellation.
        Forced inline, as are the functions below, because the vectoriser only sees through inlined
        calls and each kernel must compile it with its own instructions. */
    forcedinline float expMinusOneOfSmallNonNegative (float x) noexcept
    {
        const auto shifted = x * 1.44269504088896341f + integerShift;
        const auto n = shifted - integerShift;
        const auto r = (x - n * 0.693359375f) - n * -2.12194440e-4f;

        // Estrin's scheme: a shorter dependency chain than Horner's lets more loop iterations overlap.
        const auto r2 = r * r;
        const auto q = (5.0e-1f + 1.66665770256e-1f * r) + r2 * (4.16665546621e-2f + 8.36317307451e-3f * r)
                     + (r2 * r2) * 1.39261761199e-3f;
        const auto expMinusOneOfR = q * r2 + r;

        const auto twoToTheN = floatFromBits ((bitsOf (shifted) - bitsOf (integerShift) + 127u) << 23);
        return expMinusOneOfR * twoToTheN + (twoToTheN - 1.0f);
    }

    /** tanh (x) / normaliser within about 3.5 ulp, as (e^2|x| - 1) / ((e^2|x| + 1) normaliser): one
        division, no calls and no branches, so that loops over it vectorise. */
    forcedinline float normalisedTanh (float x, float normaliser) noexcept
    {
        // tanh rounds to 1 well before 10; NaN passes the bound and comes out as NaN.
        const auto a = std::abs (x);
        const auto bounded = a > 10.0f ? 10.0f : a;
        const auto e = expMinusOneOfSmallNonNegative (bounded + bounded);
        return std::copysign (e / ((e + 2.0f) * normaliser), x);
    }

    /** sin within about 3 ulp: x is reduced by a three-part pi to within +-pi/2. Accurate while |x|
        stays far below 2^22; the ghost phase keeps within 0..2pi at any rate above 120 Hz. */
    forcedinline float accurateSin (float x) noexcept
    {
        const auto shifted = x * 0.318309886183790672f + integerShift;
        const auto n = shifted - integerShift;
        const auto r = ((x - n * 3.140625f) - n * 9.67502593994140625e-4f) - n * 1.509957990978376432e-7f;

        // An odd Chebyshev-fitted polynomial, evaluated in Estrin's scheme like the one above.
        const auto z = r * r;
        const auto z2 = z * z;
        const auto p = (-1.6666666663881236e-1f + 8.3333327687535786e-3f * z)
                     + z2 * (-1.9841086561478802e-4f + 2.75364635625748e-6f * z) + (z2 * z2) * -2.4080190432969637e-8f;
        const auto sinOfR = (r * z) * p + r;

        const auto nIsOdd = (bitsOf (shifted) & 1u) != 0;
        return nIsOdd ? -sinOfR : sinOfR;
    }

    // The stages that carry state from sample to sample advance all channels in one loop: their filter
    // chains are independent, so the processor overlaps them. Their arithmetic is the plain chain's,
    // operation for operation: a filter's feedback carries any other rounding along and grows it.

    /** Tone low-pass and tilt, in place, and the envelope follower into the scratch. */
    template <size_t channelCount>
    struct TiltAndEnvelope
    {
        std::array<float, channelCount> low, env;

        forcedinline void step (const ChainCoefficients& k, const std::array<float*, channelCount>& pieces,
                                std::array<PieceScratch, channelCount>& scratch, size_t n) noexcept
        {
            // Every channel's sample is loaded before any is stored: a host may keep its channels a
            // multiple of 4 KiB apart, and a load behind a store at the same offset in a 4 KiB page
            // waits for that store.
            std::array<float, channelCount> input;
            for (size_t c = 0; c < channelCount; ++c)
                input[c] = pieces[c][n];

            for (size_t c = 0; c < channelCount; ++c)
            {
                const auto x = input[c];

                low[c] = low[c] + (1.0f - k.toneCoefficient) * (x - low[c]);

                auto y = x;
                if (k.tone < 0.0f)
                    y = x + 0.4f * std::abs (k.tone) * low[c];
                else if (k.tone > 0.0f)
                    y = x + 0.5f * k.tone * (x - low[c]);

                const auto level = std::abs (y);
                if (level > env[c])
                    env[c] = k.attack * env[c] + (1.0f - k.attack) * level;
                else
                    env[c] = k.release * env[c] + (1.0f - k.release) * level;

                pieces[c][n] = y;
                scratch[c].envelope[n] = env[c];
            }
        }
    };

    /** The ghost voice's high-pass into the scratch, and its ring modulator's phase into `carrier`. One
        carrier serves every channel: each channel's would start together and advance by the same
        step, so its sine is worked out once. */
    template <size_t channelCount>
    struct GhostHighpassAndPhase
    {
        std::array<float, channelCount> high;
        float phase;

        forcedinline void step (const ChainCoefficients& k, const std::array<float*, channelCount>& pieces,
                                std::array<PieceScratch, channelCount>& scratch, float* carrier, size_t n) noexcept
        {
            for (size_t c = 0; c < channelCount; ++c)
            {
                const auto y = pieces[c][n];
                high[c] = high[c] + (1.0f - k.ghostHighpass) * (y - high[c]);
                scratch[c].highPassed[n] = y - high[c];
            }

            carrier[n] = phase;
            phase += k.ghostPhaseStep;
            if (phase > twoPi)
                phase -= twoPi;
        }
    };

    // The stateless stages, one channel at a time, in loops that vectorise.

    /** The envelope-dependent drive and the even bend. A loop of its own, apart from the saturator:
        one long dependency chain per sample leaves the processor fewer samples in flight. */
    forcedinline void drive (float* samples, size_t count, const ChainCoefficients& k, const PieceScratch& scratch) noexcept
    {
        for (size_t n = 0; n < count; ++n)
        {
            const auto env = scratch.envelope[n];
            const auto y = (k.driveGain * samples[n]) * (1.0f + 0.45f * env * k.intensity);
            samples[n] = y + k.evenAmount * y * y;
        }
    }

    /** The normalised tanh and the cubic bend. */
    forcedinline void saturate (float* samples, size_t count, const ChainCoefficients& k) noexcept
    {
        for (size_t n = 0; n < count; ++n)
        {
            const auto y = normalisedTanh (k.steepness * samples[n], k.steepnessNorm);
            samples[n] = y + k.cubicAmount * y * y * y;
        }
    }

    /** Turns the carrier's phases into its sines. A loop of its own rather than part of the next one:
        a sine and a tanh in one dependency chain leave the processor fewer samples in flight. */
    forcedinline void computeCarrier (float* carrier, size_t count) noexcept
    {
        for (size_t n = 0; n < count; ++n)
            carrier[n] = accurateSin (carrier[n]);
    }

    /** The ghost voice's stateless half: ring modulation, its saturator and the mix. */
    forcedinline void addGhostVoice (float* samples, size_t count, const ChainCoefficients& k, const float* carrier,
                                     const PieceScratch& scratch) noexcept
    {
        for (size_t n = 0; n < count; ++n)
        {
            auto ring = 2.0f * carrier[n] * scratch.delayed[n];
            ring = normalisedTanh (k.ghostSteepness * ring, k.ghostSteepnessNorm);
            samples[n] = samples[n] + k.ghostMix * ring;
        }
    }

    forcedinline void applyOutputGain (float* samples, size_t count, float gain) noexcept
    {
        for (size_t n = 0; n < count; ++n)
            samples[n] = juce::jlimit (-1.0f, 1.0f, gain * samples[n]);
    }

    /** Takes away the offset the even bend rectifies into the sound, which would waste headroom and
        thump wherever the sequencer gates: a one-pole high-pass whose follower tracks the stage's
        own output. A sample the removal takes beyond full scale stays at full scale, and since the
        follower sees that held sample, the output's mean still settles at zero. The follower is
        kept in double precision: at 8x 96 kHz its step per sample falls below a float's resolution
        a thousandth short of a steady offset. */
    template <size_t channelCount>
    struct OffsetRemoval
    {
        std::array<double, channelCount> offset;
        double follow;

        OffsetRemoval (const std::array<double, SaturationEngine::maxChannels>& stored, double followToUse) noexcept
            : follow (followToUse)
        {
            std::copy_n (stored.begin(), channelCount, offset.begin());
        }

        void save (std::array<double, SaturationEngine::maxChannels>& stored) const noexcept
        {
            std::copy (offset.begin(), offset.end(), stored.begin());
        }

        forcedinline float step (size_t channel, float x) noexcept
        {
            const auto y = juce::jlimit (-1.0, 1.0, x - offset[channel]);
            offset[channel] += follow * y;
            return static_cast<float> (y);
        }

        forcedinline void run (const std::array<float*, channelCount>& pieces, size_t count) noexcept
        {
            // The channels' followers are independent, so one loop lets the processor overlap them.
            for (size_t n = 0; n < count; ++n)
                for (size_t c = 0; c < channelCount; ++c)
                    pieces[c][n] = step (c, pieces[c][n]);
        }
    };
} // namespace


/** The block itself, cut into pieces. */
template <size_t channelCount>
class SaturationEngine::HostRatePieces
{
public:
    HostRatePieces (SaturationEngine& engineToUse, juce::dsp::AudioBlock<float> blockToUse) noexcept
        : engine (engineToUse), block (blockToUse)
    {
    }

    size_t count() const noexcept { return (block.getNumSamples() + pieceSize - 1) / pieceSize; }
    size_t length (size_t piece) const noexcept { return juce::jmin (pieceSize, block.getNumSamples() - piece * pieceSize); }

    /** The piece's samples; after the last piece, the end of the block. */
    std::array<float*, channelCount> at (size_t piece) const noexcept
    {
        std::array<float*, channelCount> pointers;
        for (size_t c = 0; c < channelCount; ++c)
            pointers[c] = block.getChannelPointer (c) + juce::jmin (piece * pieceSize, block.getNumSamples());
        return pointers;
    }

    void advance (size_t) noexcept {}
    void finish() noexcept {}

    /** The chain's last stage, on a piece that has been through the rest. */
    forcedinline void removeOffset (size_t piece, double follow) noexcept
    {
        OffsetRemoval<channelCount> removal (engine.outputOffset, follow);
        removal.run (at (piece), length (piece));
        removal.save (engine.outputOffset);
    }

private:
    SaturationEngine& engine;
    juce::dsp::AudioBlock<float> block;
};

/** The block oversampled a piece at a time. The up filters of a piece and the down filters of an
    earlier one share each stage's loop: two independent recursions, which the processor overlaps
    instead of waiting out each one's latency in turn. The chain needs a piece and the next one, so
    a piece goes up one round before the chain takes it, and down a round after, one stage a round:
    round q takes piece q up and, at stage k, piece q - (levels + 1 - k) down. */
template <size_t channelCount, int levels>
class SaturationEngine::OversampledPieces
{
public:
    OversampledPieces (SaturationEngine& engineToUse, juce::dsp::AudioBlock<float> blockToUse, int mode) noexcept
        : engine (engineToUse),
          block (blockToUse),
          states (engineToUse.filterStates[static_cast<size_t> (mode)]),
          hostPiece (piecesFor (blockToUse.getNumSamples()))
    {
    }

    size_t count() const noexcept { return (block.getNumSamples() + hostPiece - 1) / hostPiece; }
    size_t length (size_t piece) const noexcept { return hostLength (piece) << levels; }

    std::array<float*, channelCount> at (size_t piece) noexcept
    {
        std::array<float*, channelCount> pointers;
        for (size_t c = 0; c < channelCount; ++c)
            pointers[c] = top (piece, c);
        return pointers;
    }

    void advance (size_t round) noexcept { runRound<0> (round); }

    /** Leaves the piece's offset to the top stage's down filter, which takes it away as it reads the
        piece: the removal's chain of dependent operations then overlaps the filters' own. */
    void removeOffset (size_t, double follow) noexcept { offsetFollow = follow; }

    void finish() noexcept
    {
        for (auto round = count() + 1; round <= count() + levels; ++round)
            runRound<0> (round);
        for (size_t level = 0; level < levels; ++level)
            halfband::snapToZero (states[level], channelCount);
    }

private:
    SaturationEngine& engine;
    juce::dsp::AudioBlock<float> block;
    std::array<halfband::LevelState, halfband::numLevels>& states;
    const std::array<halfband::LevelCoefficients, halfband::numLevels>& filterCoefficients = halfband::coefficients();
    double offsetFollow = 0.0;
    const size_t hostPiece;

    /** Host samples a piece: a top-rate piece's worth, or less for a short block, which otherwise
        would go up in a round or two and down only after them, with nothing to overlap. */
    static size_t piecesFor (size_t numSamples) noexcept
    {
        constexpr size_t longest = pieceSize >> levels, shortest = 4;
        auto length = longest;
        while (length > shortest && numSamples < 8 * length)
            length /= 2;
        return length;
    }

    size_t hostLength (size_t piece) const noexcept
    {
        return piece < count() ? juce::jmin (hostPiece, block.getNumSamples() - piece * hostPiece) : 0;
    }

    float* top (size_t piece, size_t channel) noexcept { return engine.oversamplingPieces.top[piece % 3][channel].data(); }

    // Where a stage reads and writes: the block and the top pieces hold each channel apart, the
    // pieces between stages hold the channels' samples in pairs.
    template <int level>
    forcedinline void runRound (size_t round) noexcept
    {
        constexpr auto delay = static_cast<size_t> (levels + 1 - level);
        const auto upCount = hostLength (round) << level;
        const auto downPiece = round >= delay ? round - delay : count();
        const auto downCount = hostLength (downPiece) << level;

        auto& state = states[static_cast<size_t> (level)];
        const auto& stageCoefficients = filterCoefficients[static_cast<size_t> (level)];
        auto& pieces = engine.oversamplingPieces;

        const auto upIn = [&] (size_t i) {
            if constexpr (level == 0)
            {
                const auto* first = block.getChannelPointer (0) + round * hostPiece;
                const auto* second = channelCount == 2 ? block.getChannelPointer (channelCount - 1) + round * hostPiece : nullptr;
                return halfband::upInput (first[i], channelCount == 2 ? second[i] : 0.0f);
            }
            else
            {
                const auto* pairs = pieces.up[level].data();
                return halfband::upInput (pairs[2 * i], pairs[2 * i + 1]);
            }
        };
        const auto upOut = [&] (size_t i, halfband::Vector y) {
            if constexpr (level == levels - 1)
            {
                auto* first = top (round, 0);
                first[2 * i] = y[0];
                first[2 * i + 1] = y[1];
                if constexpr (channelCount == 2)
                {
                    auto* second = top (round, 1);
                    second[2 * i] = y[2];
                    second[2 * i + 1] = y[3];
                }
            }
            else
            {
                // Sample by sample, both channels side by side: the next stage takes one pair a step.
                const auto pairs = __builtin_shufflevector (y, y, 0, 2, 1, 3);
                std::memcpy (pieces.up[level + 1].data() + 4 * i, &pairs, sizeof pairs);
            }
        };
        OffsetRemoval<channelCount> offset (engine.outputOffset, offsetFollow);
        const auto downIn = [&] (size_t i) {
            if constexpr (level == levels - 1)
            {
                const auto* first = top (downPiece, 0);
                const auto* second = top (downPiece, channelCount - 1);
                // Each channel's two samples in order, as OffsetRemoval::run takes them.
                const auto first0 = offset.step (0, first[2 * i]);
                const auto first1 = offset.step (0, first[2 * i + 1]);
                if constexpr (channelCount == 2)
                {
                    const auto second0 = offset.step (1, second[2 * i]);
                    const auto second1 = offset.step (1, second[2 * i + 1]);
                    return halfband::Vector { first0, first1, second0, second1 };
                }
                else
                {
                    return halfband::Vector { first0, first1, 0.0f, 0.0f };
                }
            }
            else
            {
                // Two pairs, regrouped by channel: each channel's even and odd sample.
                halfband::Vector pairs;
                std::memcpy (&pairs, pieces.down[level + 1].data() + 4 * i, sizeof pairs);
                return __builtin_shufflevector (pairs, pairs, 0, 2, 1, 3);
            }
        };
        const auto downOut = [&] (size_t i, halfband::Vector y) {
            if constexpr (level == 0)
            {
                block.getChannelPointer (0)[downPiece * hostPiece + i] = y[0];
                if constexpr (channelCount == 2)
                    block.getChannelPointer (1)[downPiece * hostPiece + i] = y[2];
            }
            else
            {
                auto* pairs = pieces.down[level].data();
                pairs[2 * i] = y[0];
                pairs[2 * i + 1] = y[2];
            }
        };

        // Where both directions run they step together, for one channel in the lanes of one vector;
        // at a block's first and last rounds one runs alone.
        const auto both = juce::jmin (upCount, downCount);
        if (both > 0)
        {
            halfband::UpAndDownStage<level, channelCount> filters (stageCoefficients, state);
            for (size_t i = 0; i < both; ++i)
            {
                const auto [upSamples, downSamples] = filters.step (upIn (i), downIn (i));
                upOut (i, upSamples);
                downOut (i, downSamples);
            }
            filters.save (state);
        }
        if (both < upCount)
        {
            halfband::UpStage<level> up (stageCoefficients, state);
            for (auto i = both; i < upCount; ++i)
                upOut (i, up.step (upIn (i)));
            up.save (state, channelCount);
        }
        if (both < downCount)
        {
            halfband::DownStage<level> down (stageCoefficients, state);
            for (auto i = both; i < downCount; ++i)
                downOut (i, down.step (downIn (i)));
            down.save (state, channelCount);
        }
        if constexpr (level == levels - 1)
            offset.save (engine.outputOffset);

        if constexpr (level + 1 < levels)
            runRound<level + 1> (round);
    }
};

SaturationEngine::SaturationEngine()
    : coefficients (coefficientSettings, coefficientRate),
      instructionSet (isSupported (InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::baseline)
{
    for (auto& line : ghostBuffer)
        line.assign (ghostBufferSize, 0.0f);
}

SaturationEngine::~SaturationEngine() = default;

void SaturationEngine::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = juce::jmax (1000.0, newSampleRate);
    numChannels = juce::jlimit (1, maxChannels, newNumChannels);

    // Designed on the first prepare, off the audio thread.
    halfband::coefficients();
    prepared = true;

    const auto longestDelay = ghostDelaySamples (static_cast<float> (sampleRate * highestOversamplingFactor));
    for (auto& line : ghostBuffer)
        line.assign (static_cast<size_t> (juce::jmax (ghostBufferSize, longestDelay + 1)), 0.0f);

    reset();
}

void SaturationEngine::reset()
{
    for (auto& levels : filterStates)
        levels.fill ({});

    ghostPhase = 0.0f;
    for (int ch = 0; ch < juce::jlimit (1, maxChannels, numChannels); ++ch)
    {
        const auto c = static_cast<size_t> (ch);
        envelope[c] = 0.0f;
        toneState[c] = 0.0f;
        ghostWritePosition[c] = 0;
        ghostHighpassState[c] = 0.0f;
        outputOffset[c] = 0.0;
        std::fill (ghostBuffer[c].begin(), ghostBuffer[c].end(), 0.0f);
    }
}

void SaturationEngine::processBlockInternal (juce::dsp::AudioBlock<float> block, const Settings& settings, float fs)
{
    processOn (instructionSet, 0, block, settings, fs);
}

void SaturationEngine::process (juce::dsp::AudioBlock<float> block, const Settings& settings, int mode)
{
    if (! prepared)
    {
        processBlockInternal (block, settings, static_cast<float> (sampleRate));
        return;
    }

    const auto m = juce::jlimit (0, numOversamplers - 1, mode);
    processOn (instructionSet, m + 1, block, settings,
               static_cast<float> (static_cast<double> (getOversamplingFactor (m)) * sampleRate));
}

void SaturationEngine::processOn (InstructionSet set, int levels, juce::dsp::AudioBlock<float> block,
                                  const Settings& settings, float fs) noexcept
{
    const auto channels = juce::jmin (static_cast<int> (block.getNumChannels()), numChannels);
    if (channels <= 0 || static_cast<int> (block.getNumSamples()) <= 0)
        return;

    if (set == InstructionSet::avx2)
    {
        processWide (levels, block, settings, fs);
        return;
    }

    lastBlockInstructionSet = InstructionSet::baseline;
    if (channels == 2)
        processAt<2> (levels, block, settings, fs);
    else
        processAt<1> (levels, block, settings, fs);
}

const ChainCoefficients& SaturationEngine::coefficientsFor (const Settings& settings, float fs) noexcept
{
    if (settings != coefficientSettings || fs != coefficientRate)
    {
        coefficients = ChainCoefficients (settings, fs);
        coefficientSettings = settings;
        coefficientRate = fs;
    }
    return coefficients;
}

bool SaturationEngine::isSupported (InstructionSet set) noexcept
{
#if QUORL_WIDE_KERNEL
    if (set == InstructionSet::avx2)
        return __builtin_cpu_supports ("avx2");
#endif
    return set == InstructionSet::baseline;
}

void SaturationEngine::setInstructionSet (InstructionSet set) noexcept
{
    if (isSupported (set))
        instructionSet = set;
}

#if QUORL_WIDE_KERNEL
__attribute__ ((target ("avx2")))
#endif
void SaturationEngine::processWide (int levels, juce::dsp::AudioBlock<float> block, const Settings& settings, float fs) noexcept
{
    lastBlockInstructionSet = InstructionSet::avx2;
    if (juce::jmin (static_cast<int> (block.getNumChannels()), numChannels) == 2)
        processAt<2> (levels, block, settings, fs);
    else
        processAt<1> (levels, block, settings, fs);
}

template <size_t channelCount>
void SaturationEngine::processAt (int levels, juce::dsp::AudioBlock<float> block, const Settings& settings, float fs) noexcept
{
    const auto mode = levels - 1;
    if (levels == 1)
    {
        OversampledPieces<channelCount, 1> pieces (*this, block, mode);
        runChain<channelCount> (pieces, settings, fs);
    }
    else if (levels == 2)
    {
        OversampledPieces<channelCount, 2> pieces (*this, block, mode);
        runChain<channelCount> (pieces, settings, fs);
    }
    else if (levels == 3)
    {
        OversampledPieces<channelCount, 3> pieces (*this, block, mode);
        runChain<channelCount> (pieces, settings, fs);
    }
    else
    {
        HostRatePieces<channelCount> pieces (*this, block);
        runChain<channelCount> (pieces, settings, fs);
    }
}

template <size_t channelCount, typename Pieces>
void SaturationEngine::runChain (Pieces& pieces, const Settings& settings, float fs) noexcept
{
    // A copy of its own: the compiler then knows no store to the samples can change it.
    const auto k = coefficientsFor (settings, fs);
    // On the stack: of a fixed size, it needs no allocation, before the first prepare or after.
    std::array<PieceScratch, channelCount> scratch;
    std::array<float, pieceSize> carrier; // the ring modulator's phase, then its sine

    TiltAndEnvelope<channelCount> tilt;
    GhostHighpassAndPhase<channelCount> ghost;
    for (size_t c = 0; c < channelCount; ++c)
    {
        tilt.low[c] = toneState[c];
        tilt.env[c] = envelope[c];
        ghost.high[c] = ghostHighpassState[c];
    }
    ghost.phase = ghostPhase;

    // The tone filter, the envelope and the ghost line depend only on what comes before them, so each
    // piece goes through the chain stage by stage: the stateful stages sample by sample, the costly
    // stateless ones (the tanh and sine evaluations) in vectorised loops between them.
    const auto numPieces = pieces.count();
    pieces.advance (0);
    {
        const auto first = pieces.at (0);
        for (size_t n = 0; n < pieces.length (0); ++n)
            tilt.step (k, first, scratch, n);
    }

    for (size_t piece = 0; piece < numPieces; ++piece)
    {
        pieces.advance (piece + 1);
        const auto count = pieces.length (piece);
        const auto here = pieces.at (piece);
        const auto nextCount = piece + 1 < numPieces ? pieces.length (piece + 1) : 0;
        const auto next = pieces.at (piece + 1);

        for (size_t c = 0; c < channelCount; ++c)
        {
            drive (here[c], count, k, scratch[c]);
            saturate (here[c], count, k);
        }

        // The next piece's tone and envelope step along with this piece's ghost filters: the two
        // chains of dependent operations overlap, instead of each waiting out its own latency. The
        // drive has read this piece's envelope, so the next one can take its place in the scratch; the
        // next piece is never longer than this one.
        if (k.ghostOn)
        {
            const auto both = juce::jmin (count, nextCount);
            for (size_t n = 0; n < both; ++n)
            {
                ghost.step (k, here, scratch, carrier.data(), n);
                tilt.step (k, next, scratch, n);
            }
            for (size_t n = both; n < count; ++n)
                ghost.step (k, here, scratch, carrier.data(), n);

            computeCarrier (carrier.data(), count);
            for (size_t c = 0; c < channelCount; ++c)
            {
                // Not scratch[c]: GCC 12 folds the one- and two-channel operator[] into one and then
                // warns that the two-channel one reaches past the one-channel array.
                auto& channelScratch = scratch.data()[c];
                ghostWritePosition[c] = passThroughLine (ghostBuffer[c], ghostWritePosition[c], k.ghostDelay, channelScratch, count);
                addGhostVoice (here[c], count, k, carrier.data(), channelScratch);
            }
        }
        else
        {
            for (size_t n = 0; n < nextCount; ++n)
                tilt.step (k, next, scratch, n);
        }

        for (size_t c = 0; c < channelCount; ++c)
            applyOutputGain (here[c], count, k.outputGain);
        pieces.removeOffset (piece, k.offsetFollow);
    }
    pieces.finish();

    for (size_t c = 0; c < channelCount; ++c)
    {
        toneState[c] = tilt.low[c];
        envelope[c] = tilt.env[c];
        ghostHighpassState[c] = ghost.high[c];
    }
    ghostPhase = ghost.phase;
}
} // namespace quorl::plugins::ombrel
