// What hosts throw at a plug-in, through the built bundle: many instances, every sample rate, odd
// and changing block sizes (empty ones included), channel changes with re-preparation, state saved
// and restored and the editor opened and closed while audio runs.

#include "support/BuiltArtefacts.h"

#include <PluginHost.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto plugin = quorl::hosting::loadPlugin (quorl::test::builtBundle(), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

/** Processes one block of a loud sine and says whether every sample that came back is finite. */
bool processIsFinite (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    buffer.setSize (channels, samples, false, false, true);
    for (int ch = 0; ch < channels; ++ch)
        for (int n = 0; n < samples; ++n)
            buffer.setSample (ch, n, 0.9f * std::sin (0.05f * static_cast<float> (n + ch)));

    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);

    for (int ch = 0; ch < channels; ++ch)
        for (int n = 0; n < samples; ++n)
            if (! std::isfinite (buffer.getSample (ch, n)))
                return false;
    return true;
}

void setEveryParameterTo (juce::AudioPluginInstance& plugin, float normalised)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValueNotifyingHost (normalised);
}

std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace

TEST (HostStress, FiftyInstancesComeAndGo)
{
    for (int i = 0; i < 50; ++i)
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr) << i;
        juce::AudioBuffer<float> buffer;
        ASSERT_TRUE (processIsFinite (*plugin, buffer, 2, 128));
    }
}

TEST (HostStress, EveryRateAndBlockSizeGivesFiniteAudio)
{
    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };
    const int sizes[] = { 1, 2, 3, 64, 511, 4096, 8192 };
    // The framework's VST3 wrapper copies each block into buffers sized for the announced maximum,
    // so through the bundle no block may exceed it (the processor itself copes with longer ones).
    constexpr int announced = 8192;

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // Every voice on: the ghost, the sequencer, the highest oversampling.
    setEveryParameterTo (*plugin, 1.0f);
    juce::AudioBuffer<float> buffer;
    juce::Random random (5);

    for (const auto rate : rates)
    {
        for (const int channels : { 2, 1 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (channels) + " channels");
            plugin->releaseResources();
            ASSERT_TRUE (quorl::hosting::preparePlugin (*plugin, channels, rate, announced));

            for (const auto size : sizes)
                ASSERT_TRUE (processIsFinite (*plugin, buffer, channels, size)) << size;

            // Sizes that change every block, empty ones included.
            for (int block = 0; block < 24; ++block)
            {
                const auto size = block % 6 == 0 ? 0 : random.nextInt (announced + 1);
                ASSERT_TRUE (processIsFinite (*plugin, buffer, channels, size)) << size;
            }
        }
    }
}

TEST (HostStress, StateAndEditorWhileAudioRuns)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (quorl::hosting::preparePlugin (*plugin, 2, 48000.0, 256));

    std::atomic<bool> running { true };
    std::atomic<bool> allFinite { true };
    std::atomic<int> blocksDone { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer;
        while (running.load())
        {
            if (! processIsFinite (*plugin, buffer, 2, 256))
                allFinite.store (false);
            ++blocksDone;
        }
    });

    // The host hands parameter changes to the plug-in with the next block; two whole blocks later
    // they have surely arrived, and cannot land on top of a state restored afterwards.
    const auto letQueuedChangesArrive = [&] {
        const auto target = blocksDone.load() + 2;
        while (blocksDone.load() < target)
            std::this_thread::yield();
    };

    juce::Random random (9);
    juce::MemoryBlock lastSaved;
    std::vector<float> lastValues;
    for (int round = 0; round < 20; ++round)
    {
        for (auto* parameter : plugin->getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        plugin->getStateInformation (lastSaved);
        lastValues = parameterValues (*plugin);

        setEveryParameterTo (*plugin, 0.0f);
        letQueuedChangesArrive();
        plugin->setStateInformation (lastSaved.getData(), static_cast<int> (lastSaved.getSize()));

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor.reset();
    }

    running.store (false);
    audio.join();
    EXPECT_TRUE (allFinite.load());

    // The last restore brought back exactly what was saved.
    const auto restored = parameterValues (*plugin);
    ASSERT_EQ (restored.size(), lastValues.size());
    for (size_t i = 0; i + 1 < restored.size(); ++i) // the last one is the host's bypass
        EXPECT_NEAR (restored[i], lastValues[i], 1.0e-6f) << i;
}
