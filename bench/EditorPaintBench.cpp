// What the editor costs the message thread per 16 ms frame: painting its background, painting the
// whole window with every control, and one meter tick with the repaint it causes. Reported as a
// percentage of the frame ("frame_pct"; the library writes small values with SI prefixes, so
// 113m is 0.113 %) next to a plain window fill as the floor.
#include "editor/PluginEditor.h"
#include "PluginProcessor.h"
#include "RepaintRecorder.h"
#include "ScopedHome.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
constexpr double framePeriodSeconds = 0.016;

/** Times the benchmark's loop in process CPU time (what the library reports as "CPU"), so the share
    of the frame can be printed as a plain percentage. */
class FrameShare
{
public:
    explicit FrameShare (benchmark::State& s) : state (s) {}

    ~FrameShare()
    {
        const auto seconds = static_cast<double> (std::clock() - start) / CLOCKS_PER_SEC;
        const auto perIteration = seconds / static_cast<double> (juce::jmax<benchmark::IterationCount> (state.iterations(), 1));
        state.counters["frame_pct"] = 100.0 * perIteration / framePeriodSeconds;
    }

private:
    benchmark::State& state;
    std::clock_t start = std::clock();
};

/** An open editor posed mid-song: sequencer running, some steps lit, meter and glow up. */
struct PosedEditor
{
    PosedEditor()
    {
        for (const auto* id : { "sequencerEnabled", "step0", "step3", "step6", "step10", "step13" })
            processor.valueTreeState.getParameter (id)->setValueNotifyingHost (1.0f);
        editor.stopTimer(); // the benchmark drives the ticks itself
        editor.displayedOutputLevel = 0.75f;
        editor.displayedGlowLevel = 0.6f;
    }

    QuorlAudioProcessor processor;
    QuorlAudioEditor editor { processor };
    juce::Image image { juce::Image::ARGB, 1080, 640, true, juce::SoftwareImageType() };
};

void BM_FloorFillWindow (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1080, 640, true, juce::SoftwareImageType());
    const FrameShare share (state);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        benchmark::ClobberMemory();
    }
}

void BM_PaintBackground (benchmark::State& state)
{
    PosedEditor posed;
    const FrameShare share (state);
    for (auto _ : state)
    {
        juce::Graphics g (posed.image);
        posed.editor.paint (g);
        benchmark::ClobberMemory();
    }
}

void BM_PaintWholeWindow (benchmark::State& state)
{
    PosedEditor posed;
    const FrameShare share (state);
    for (auto _ : state)
    {
        juce::Graphics g (posed.image);
        posed.editor.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

enum class Activity
{
    silent,       // the meter has fallen still: nothing on screen changes
    drums,        // the meter swings every few ticks; the slower glow holds
    everything,   // meter and glow both change every tick: the worst case
};

/** One timer tick and the repaint it asks for. The repaint is what a window would draw: the dirty
    region, controls included. Repainting the whole window on every tick would cost what
    BM_PaintWholeWindow shows. */
void BM_TimerTick (benchmark::State& state, Activity activity)
{
    PosedEditor posed;
    auto& editor = posed.editor;
    editor.setVisible (true);
    auto* recorder = new quorl::test::RepaintRecorder (editor);
    editor.setCachedComponentImage (recorder);

    int tick = 0;
    const auto tickAndRepaint = [&]
    {
        const auto swing = static_cast<float> (tick++ % 8) / 8.0f;
        const auto output = activity == Activity::silent ? 0.0f : swing;
        const auto glow = activity == Activity::everything ? swing : activity == Activity::drums ? 0.5f : 0.0f;
        posed.processor.outputLevel.store (output, std::memory_order_relaxed);
        posed.processor.glowLevel.store (glow, std::memory_order_relaxed);
        editor.timerCallback();
        recorder->repaintOnto (posed.image);
    };

    // Settle first, so each case measures its steady state rather than the way into it.
    for (int i = 0; i < 1000; ++i)
        tickAndRepaint();

    const FrameShare share (state);
    for (auto _ : state)
    {
        tickAndRepaint();
        benchmark::ClobberMemory();
    }
    editor.setCachedComponentImage (nullptr);
}

void BM_TimerTickSilent (benchmark::State& state) { BM_TimerTick (state, Activity::silent); }
void BM_TimerTickDrums (benchmark::State& state) { BM_TimerTick (state, Activity::drums); }
void BM_TimerTickEverythingMoves (benchmark::State& state) { BM_TimerTick (state, Activity::everything); }
} // namespace

BENCHMARK (BM_FloorFillWindow)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PaintBackground)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PaintWholeWindow)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TimerTickSilent)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TimerTickDrums)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TimerTickEverythingMoves)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The processor creates its preset folders; keep them out of the user's own.
    const quorl::test::ScopedHome home;
    const juce::ScopedJuceInitialiser_GUI gui;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
