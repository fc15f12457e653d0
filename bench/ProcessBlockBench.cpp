// Cost of processBlock for one second of audio, against the bare oversampler as the floor, in the
// same run. Printed as ratios and real-time factors, since absolute times on shared machines drift.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>

namespace
{
struct Scenario
{
    double sampleRate = 48000.0;
    int channels = 2;
    int blockSize = 512;
    int mode = 1;
    float ghost = 0.0f;
    bool sequencer = false;
    bool silentTail = false; // loud first half, then digital silence: denormals must not cost more
};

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

void setParameter (QuorlAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void processOneSecond (benchmark::State& state, Scenario s)
{
    QuorlAudioProcessor processor;
    const auto set = s.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setBusesLayout ({ { set }, { set } });
    processor.prepareToPlay (s.sampleRate, s.blockSize);
    setParameter (processor, "oversamplingMode", static_cast<float> (s.mode));
    setParameter (processor, "ghost", s.ghost);
    setParameter (processor, "intensity", 0.7f);
    setParameter (processor, "sequencerEnabled", s.sequencer ? 1.0f : 0.0f);
    for (int i = 0; i < 32; i += 3)
        setParameter (processor, "step" + juce::String (i), 1.0f);

    const auto source = oneSecondOf (s);
    auto audio = source;
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        state.PauseTiming();
        audio.makeCopyOf (source, true);
        state.ResumeTiming();
        for (int start = 0; start < audio.getNumSamples(); start += s.blockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), s.channels, start,
                                            juce::jmin (s.blockSize, audio.getNumSamples() - start));
            processor.processBlock (block, midi);
        }
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }
    state.counters["x_realtime"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
}

/** The floor: the oversampler's up and down passes alone, no engine. */
void oversampleOneSecond (benchmark::State& state, Scenario s)
{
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
            benchmark::DoNotOptimize (oversampler.processSamplesUp (block).getChannelPointer (0));
            oversampler.processSamplesDown (block);
        }
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }
    state.counters["x_realtime"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
}

const char* factorName (int mode) { return mode == 0 ? "2x" : (mode == 1 ? "4x" : "8x"); }

void registerAll()
{
    for (int mode = 0; mode < 3; ++mode)
    {
        const juce::String f = factorName (mode);
        benchmark::RegisterBenchmark (("floor/oversampler_" + f).toRawUTF8(), oversampleOneSecond, Scenario { 48000.0, 2, 512, mode });
        benchmark::RegisterBenchmark (("engine/" + f + "_ghost_off").toRawUTF8(), processOneSecond, Scenario { 48000.0, 2, 512, mode });
        benchmark::RegisterBenchmark (("engine/" + f + "_ghost_on").toRawUTF8(), processOneSecond, Scenario { 48000.0, 2, 512, mode, 0.8f });
        benchmark::RegisterBenchmark (("engine/" + f + "_sequencer").toRawUTF8(), processOneSecond, Scenario { 48000.0, 2, 512, mode, 0.8f, true });
    }
    benchmark::RegisterBenchmark ("floor/oversampler_4x_mono_44k1_64", oversampleOneSecond, Scenario { 44100.0, 1, 64, 1 });
    benchmark::RegisterBenchmark ("engine/4x_mono_44k1_64", processOneSecond, Scenario { 44100.0, 1, 64, 1, 0.8f });
    benchmark::RegisterBenchmark ("engine/4x_silent_tail", processOneSecond, Scenario { 48000.0, 2, 512, 1, 0.8f, false, true });

}

/** Collects each row's time so the ratios can be printed after the run. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns (runs);
    }
};
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    registerAll();
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::printf ("\n%-34s %12s\n", "row", "engine/floor");
    for (const auto& [name, time] : reporter.seconds)
    {
        if (name.rfind ("engine/", 0) != 0)
            continue;
        const auto factor = name.substr (7, 2);
        const auto mono = name.find ("mono") != std::string::npos;
        const auto floorName = "floor/oversampler_" + factor + (mono ? "_mono_44k1_64" : "");
        if (const auto floor = reporter.seconds.find (floorName); floor != reporter.seconds.end())
            std::printf ("%-34s %12.2f\n", name.c_str(), time / floor->second);
    }
    benchmark::Shutdown();
    return 0;
}
