// ombrel-render's speed on the demo loop through the built bundle: the real-time factor of a whole
// render (blocks through the hosted plug-in, then the 24-bit WAV written) for each oversampling mode,
// and the share of it spent outside the plug-in. The floor row runs the same path with a processor
// that does nothing, in the same run, so the tool's own cost reads directly against the plug-in's.
#include <AudioOutput.h>
#include <BlockRenderer.h>
#include <DemoLoop.h>
#include <OmbrelParameters.h>
#include <PluginHost.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using namespace quorl;

constexpr double sampleRate = render::DemoLoop::defaultSampleRate;
constexpr int blockSize = 512;

/** The floor: what the host side costs when the plug-in costs nothing. */
class PassThrough final : public juce::AudioProcessor
{
public:
    PassThrough()
        : AudioProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                           .withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
    }

    const juce::String getName() const override { return "pass-through"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

void renderDemoLoop (benchmark::State& state, juce::AudioProcessor& processor)
{
    const auto loop = render::DemoLoop::synthesise (sampleRate);
    const juce::TemporaryFile target (".wav");
    auto secondsTotal = 0.0, secondsInPlugin = 0.0, secondsOfAudio = 0.0;

    for (auto _ : state)
    {
        const auto started = std::chrono::steady_clock::now();
        hosting::RenderTimings timings;
        auto rendered = hosting::renderThrough (processor, loop, { sampleRate, 120.0, blockSize }, timings);
        render::OutputFile file ({ target.getFile().getFullPathName().toStdString(), false });
        render::AudioWriter writer (file, { "WAV", render::SampleDepth::integer24 }, rendered.getNumChannels(), sampleRate);
        writer.write (rendered, rendered.getNumSamples());
        writer.finish();
        file.commit();

        secondsTotal += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        secondsInPlugin += timings.secondsInPlugin;
        secondsOfAudio += loop.getNumSamples() / sampleRate;
    }

    state.counters["x_real_time"] = secondsOfAudio / secondsTotal;
    state.counters["outside_plugin_share"] = 1.0 - secondsInPlugin / secondsTotal;
}

void BM_RenderDemoLoop (benchmark::State& state)
{
    juce::String error;
    const auto plugin = hosting::loadPlugin (juce::File (QUORL_BUNDLE_PATH), sampleRate, blockSize, error);
    if (plugin == nullptr || ! hosting::preparePlugin (*plugin, 2, sampleRate, blockSize))
    {
        state.SkipWithError (("the bundle does not load: " + error).toRawUTF8());
        return;
    }

    render::OmbrelParameters (*plugin).set ("oversamplingMode", static_cast<float> (state.range (0)));
    state.SetLabel (juce::String (2 << state.range (0)).toStdString() + "x oversampling");
    renderDemoLoop (state, *plugin);
}

void BM_RenderDemoLoopFloor (benchmark::State& state)
{
    PassThrough processor;
    processor.prepareToPlay (sampleRate, blockSize);
    state.SetLabel ("no plug-in: the tool alone");
    renderDemoLoop (state, processor);
}

BENCHMARK (BM_RenderDemoLoop)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_RenderDemoLoopFloor)->Unit (benchmark::kMillisecond)->MinTime (2.0);
} // namespace

int main (int argc, char** argv)
{
    // VST3 hosting needs JUCE's message loop on this thread.
    const juce::ScopedJuceInitialiser_GUI juceRunning;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
