// Cost of processBlock for one second of audio, against the bare oversampler as the floor, in the
// same run. Printed as ratios and real-time factors, since absolute times on shared machines drift.
// Ratios use CPU time: on a loaded machine wall time also counts the moments the scheduler gives the
// core to someone else, which makes whichever row runs during a burst look slow and erratic.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace
{
// One benchmark row's stream and settings. registerAll fills it by position, so the order of the
// fields is part of its use: a new one belongs at the end, and whatever a row leaves out keeps the
// default given here.
struct Scenario
{
    double sampleRate = 48000.0;
    int channels = 2;
    int blockSize = 512;
    // The up-sampling factor is 2 to the power of mode + 1, so 0, 1 and 2 mean 2x, 4x and 8x.
    int mode = 1;
    float ghost = 0.0f;
    bool sequencer = false;
    bool silentTail = false; // loud first half, then digital silence: denormals must not cost more
};

// Builds the same 110 Hz sine, peaking at 0.9, in each channel. With silentTail the samples from
// length / 2 on are exact zeros: at 48 kHz that is sample 24000 onwards.
juce::AudioBuffer<float> oneSecondOf (const Scenario& s)
{
    const auto length = static_cast<int> (s.sampleRate);
    juce::AudioBuffer<float> audio (s.channels, length);
    for (int ch = 0; ch < s.channels; ++ch)
        for (int n = 0; n < length; ++n)
        {
            const auto t = n / s.sampleRate;
            const auto loud = std::sin (juce::MathConstants<double>::twoPi * 110.0 * t) * 0.9;
            audio.setSample (ch, n, s.silentTail && n >= length / 2 ? 0.0f : static_cast<float> (loud));
        }
    return audio;
}

// Takes the value in the parameter's own units and normalises it, because setValueNotifyingHost
// expects 0 to 1. The id must exist: getParameter returns null for an unknown one.
void setParameter (QuorlAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Times the whole processor on one second of audio per iteration. Building, preparing and setting
// parameters all happen before the loop, so they stay out of the figure, while the processor's
// state carries on from one iteration to the next.
void processOneSecond (benchmark::State& state, Scenario s)
{
    QuorlAudioProcessor processor;
    const auto set = s.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    // The layout has to be in place before prepareToPlay, which sizes the processor for the
    // channels it finds.
    processor.setBusesLayout ({ { set }, { set } });
    processor.prepareToPlay (s.sampleRate, s.blockSize);
    setParameter (processor, "oversamplingMode", static_cast<float> (s.mode));
    setParameter (processor, "ghost", s.ghost);
    setParameter (processor, "intensity", 0.7f);
    setParameter (processor, "sequencerEnabled", s.sequencer ? 1.0f : 0.0f);
    // Turns on steps 0, 3, 6 and so on up to 30. This is done with the sequencer off too, so the
    // ghost_on and sequencer rows differ in that one switch.
    for (int i = 0; i < 32; i += 3)
        setParameter (processor, "step" + juce::String (i), 1.0f);

    const auto source = oneSecondOf (s);
    auto audio = source;
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        state.PauseTiming();
        // processBlock works in place, so each iteration needs the clean input back, or it would
        // process its own output again. The copy is untimed, and passing true lets the buffer keep
        // its memory.
        audio.makeCopyOf (source, true);
        state.ResumeTiming();
        for (int start = 0; start < audio.getNumSamples(); start += s.blockSize)
        {
            // A view into audio, not a copy. The last block may be short: 48000 samples in blocks
            // of 512 make 93 full blocks and one of 384.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), s.channels, start,
                                            juce::jmin (s.blockSize, audio.getNumSamples() - start));
            processor.processBlock (block, midi);
        }
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }
    // The library multiplies the 1.0 by the iterations and divides by the elapsed time. As an
    // iteration is one second of audio, the result is the real-time factor: 5 ms per iteration
    // prints as 200.
    state.counters["x_realtime"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
}

/** A bound no engine row can beat: the chain's three sample-by-sample recursions (tone low-pass,
    envelope follower, ghost high-pass) alone, over as many samples as the engine sees, written as
    tightly as they go. The channels share one loop, so their independent chains overlap. */
void recursionsOneSecond (benchmark::State& state, Scenario s)
{
    const auto factor = 1 << (s.mode + 1);
    // The recursions run at the oversampled rate, and the coefficients below depend on it: 48 kHz
    // in mode 1 gives 192 kHz.
    const auto rate = static_cast<float> (s.sampleRate) * static_cast<float> (factor);
    const auto a = std::exp (-juce::MathConstants<float>::twoPi * 800.0f / rate);
    // Attack and release decay per sample. With kA the distance to a steady level shrinks to 1/e
    // in 3 ms, with kR in 75 ms.
    const auto kA = std::exp (-1.0f / (0.003f * rate));
    const auto kR = std::exp (-1.0f / (0.075f * rate));
    const auto h = std::exp (-juce::MathConstants<float>::twoPi * 4500.0f / rate);

    // The up-sampled input, interleaved, held constant; the outputs are what later stages would read.
    const auto source = oneSecondOf (s);
    const auto length = static_cast<size_t> (source.getNumSamples() * factor);
    const auto channels = static_cast<size_t> (s.channels);
    std::vector<float> input (length * channels), tilted (length * channels), envelopes (length * channels),
        highPassed (length * channels);
    // Integer division holds each source sample for factor frames: at 4x, frames 0 to 3 read
    // sample 0 and frames 4 to 7 read sample 1.
    for (size_t n = 0; n < length; ++n)
        for (size_t c = 0; c < channels; ++c)
            input[n * channels + c] = source.getSample (static_cast<int> (c), static_cast<int> (n) / factor);

    juce::ScopedNoDenormals noDenormals;
    // Filter memory for at most two channels, so a Scenario with more would need larger arrays. It
    // is not cleared between iterations.
    float low[2] {}, env[2] {}, high[2] {};
    for (auto _ : state)
    {
        for (size_t i = 0; i < length * channels; i += channels)
            for (size_t c = 0; c < channels; ++c)
            {
                const auto x = input[i + c];
                low[c] += (1.0f - a) * (x - low[c]);
                const auto y = x + 0.05f * low[c];
                const auto level = std::abs (y);
                // A level above the envelope picks the attack coefficient, anything else the
                // release. Choosing the coefficients and then running one formula keeps the
                // recursion the same on both paths.
                const auto rising = level > env[c];
                env[c] = (rising ? kA : kR) * env[c] + (rising ? 1.0f - kA : 1.0f - kR) * level;
                high[c] += (1.0f - h) * (y - high[c]);
                tilted[i + c] = y;
                envelopes[i + c] = env[c];
                // The high-pass is the signal minus its own low-pass.
                highPassed[i + c] = y - high[c];
            }
        // Nothing reads these vectors afterwards, so without these calls the optimiser could drop
        // the stores and the work behind them.
        benchmark::DoNotOptimize (tilted.data());
        benchmark::DoNotOptimize (envelopes.data());
        benchmark::DoNotOptimize (highPassed.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
}

/** The floor: the oversampler's up and down passes alone, no engine. */
void oversampleOneSecond (benchmark::State& state, Scenario s)
{
    // The second argument is an exponent, not the factor: mode 1 passes 2, which makes 4x.
    juce::dsp::Oversampling<float> oversampler (static_cast<size_t> (s.channels), static_cast<size_t> (s.mode + 1),
                                                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (static_cast<size_t> (s.blockSize));
    const auto source = oneSecondOf (s);
    auto audio = source;
    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        state.PauseTiming();
        audio.makeCopyOf (source, true);
        state.ResumeTiming();
        for (int start = 0; start < audio.getNumSamples(); start += s.blockSize)
        {
            juce::dsp::AudioBlock<float> block (audio.getArrayOfWritePointers(), static_cast<size_t> (s.channels),
                                                static_cast<size_t> (start),
                                                static_cast<size_t> (juce::jmin (s.blockSize, audio.getNumSamples() - start)));
            // The order matters: the up pass fills the oversampler's internal buffer, and the down
            // pass filters that buffer back into block.
            benchmark::DoNotOptimize (oversampler.processSamplesUp (block).getChannelPointer (0));
            oversampler.processSamplesDown (block);
        }
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }
    state.counters["x_realtime"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
}

const char* factorName (int mode) { return mode == 0 ? "2x" : (mode == 1 ? "4x" : "8x"); }

/** Each engine row is read against the floor and the recursion bound of the same stream. */
struct Row
{
    std::string engine, floor, bound;
};
// Filled while registering and walked by main after the run, so the table prints in registration
// order.
std::vector<Row> rows;

// Registers one floor and one bound for the stream, then each engine row that is compared with
// them. The suffix keeps names apart between streams, which matters because RatioReporter groups
// its times by name.
void registerStream (const std::string& suffix, Scenario stream, const std::vector<std::pair<std::string, Scenario>>& engines)
{
    const auto f = std::string (factorName (stream.mode));
    const auto floor = "floor/oversampler_" + f + suffix;
    const auto bound = "bound/recursions_" + f + suffix;
    benchmark::RegisterBenchmark (floor.c_str(), oversampleOneSecond, stream);
    benchmark::RegisterBenchmark (bound.c_str(), recursionsOneSecond, stream);
    for (const auto& [name, scenario] : engines)
    {
        const auto engine = "engine/" + f + name;
        benchmark::RegisterBenchmark (engine.c_str(), processOneSecond, scenario);
        rows.push_back ({ engine, floor, bound });
    }
}

void registerAll()
{
    for (int mode = 0; mode < 3; ++mode)
    {
        std::vector<std::pair<std::string, Scenario>> engines { { "_ghost_off", Scenario { 48000.0, 2, 512, mode } },
                                                                { "_ghost_on", Scenario { 48000.0, 2, 512, mode, 0.8f } },
                                                                { "_sequencer", Scenario { 48000.0, 2, 512, mode, 0.8f, true } } };
        // The silent tail runs at 4x alone and shares that stream's floor, whose input stays loud
        // throughout.
        if (mode == 1)
            engines.push_back ({ "_silent_tail", Scenario { 48000.0, 2, 512, mode, 0.8f, false, true } });
        registerStream ("", Scenario { 48000.0, 2, 512, mode }, engines);
    }
    registerStream ("_192k", Scenario { 192000.0, 2, 512, 2 }, { { "_192k", Scenario { 192000.0, 2, 512, 2, 0.8f } } });
    // Small blocks show the cost per call: 44100 samples in blocks of 64 take 690 calls, the last
    // with 4 samples.
    registerStream ("_mono_44k1_64", Scenario { 44100.0, 1, 64, 1 }, { { "_mono_44k1_64", Scenario { 44100.0, 1, 64, 1, 0.8f } } });
}

/** Collects each repetition's CPU time so that medians and spreads can be printed after the run. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, std::vector<double>> seconds;

    // Called by the library as results arrive. It stores the times and then hands the runs to the
    // base class, which still prints the usual console table.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        // Aggregates such as the library's own mean are skipped, or they would count as extra
        // repetitions. The division turns the run's unit into seconds: 5,000,000 ns becomes 0.005.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds[run.run_name.function_name].push_back (run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit));
        ConsoleReporter::ReportRuns (runs);
    }

    // Sorts a copy, so the stored order stays. An even count averages the middle pair: with four
    // times, those at 1 and 2. The name must have been recorded, since at() throws otherwise.
    double median (const std::string& name) const
    {
        auto times = seconds.at (name);
        std::sort (times.begin(), times.end());
        const auto middle = times.size() / 2;
        return times.size() % 2 == 1 ? times[middle] : 0.5 * (times[middle - 1] + times[middle]);
    }

    /** (slowest - fastest) / median of the repetitions, in percent. */
    double spread (const std::string& name) const
    {
        // Times of 9, 10 and 12 ms give 100 * 3 / 10 = 30 %. A single repetition gives 0.
        const auto& times = seconds.at (name);
        const auto [fastest, slowest] = std::minmax_element (times.begin(), times.end());
        return 100.0 * (*slowest - *fastest) / median (name);
    }
};

// Prints nothing unless the system supplies all three averages.
void printLoad (const char* when)
{
    double load[3] {};
    if (getloadavg (load, 3) == 3)
        std::printf ("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}
} // namespace

// Benchmarks must be registered before they are run, and the table needs the reporter's times, so
// it comes last.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    registerAll();
    benchmark::Initialize (&argc, argv);
    printLoad ("before");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printLoad ("after");

    // "floor+bound" is the best ratio the row could reach: the floor plus the recursions alone.
    std::printf ("\nCPU time, median of the repetitions; spread = (slowest - fastest) / median\n");
    std::printf ("%-36s %9s %7s %10s %7s %12s\n", "row", "engine ms", "spread", "floor ms", "ratio", "floor+bound");
    for (const auto& row : rows)
    {
        // A filter on the command line can leave rows out. Testing here keeps median() from
        // throwing; a missing bound merely leaves its column blank.
        if (! reporter.seconds.count (row.engine) || ! reporter.seconds.count (row.floor))
            continue;
        const auto engine = reporter.median (row.engine), floor = reporter.median (row.floor);
        std::printf ("%-36s %9.2f %6.1f%% %10.2f %7.2f", row.engine.c_str(), 1.0e3 * engine, reporter.spread (row.engine),
                     1.0e3 * floor, engine / floor);
        // With a floor of 10 ms and a bound of 4 ms this prints 1.40, to be read against an engine
        // ratio of, say, 1.80.
        if (reporter.seconds.count (row.bound))
            std::printf (" %12.2f", 1.0 + reporter.median (row.bound) / floor);
        std::printf ("\n");
    }
    benchmark::Shutdown();
    return 0;
}
