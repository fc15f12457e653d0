// The audio thread processes without pause while another thread automates every parameter and the
// message thread saves and restores state and presets, opens and closes the editor and picks
// presets in it. Run under ThreadSanitizer, any data race fails the program.
#include "support/MessagePump.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quorl::test;

namespace
{
juce::ComboBox* findPresetBox (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            return box;
        if (auto* nested = findPresetBox (*child))
            return nested;
    }
    return nullptr;
}
} // namespace

TEST (ThreadSafety, AudioAutomationAndTheMessageThreadTogether)
{
    QuorlAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setValue (processor, "sequencerEnabled", 1.0f);

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };

    std::thread audio ([&] {
        auto buffer = makeSine (2, 256, 48000.0, 330.0, 0.7f);
        juce::MidiBuffer midi;
        while (running.load())
        {
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    std::thread automation ([&] {
        juce::Random random (42);
        const auto& parameters = processor.getParameters();
        while (running.load())
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (random.nextFloat());
            parameter->endChangeGesture();
        }
    });

    for (int round = 0; round < 12; ++round)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        EXPECT_TRUE (processor.presetManager->savePreset ("stress").wasOk());
        EXPECT_TRUE (processor.presetManager->loadPreset ("stress").wasOk());

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        if (auto* box = findPresetBox (*editor))
            box->setSelectedId (1 + round % juce::jmax (1, box->getNumItems()), juce::sendNotificationSync);

        // What the editor does on its own while open: animation ticks that read the meters, and
        // repaints.
        for (int tick = 0; tick < 5; ++tick)
        {
            if (auto* timer = dynamic_cast<juce::Timer*> (editor.get()))
                timer->timerCallback();
            juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
            juce::Graphics g (frame);
            editor->paintEntireComponent (g, false);
            deliverPendingMessages();
        }
        editor.reset();
        deliverPendingMessages();
    }

    running.store (false);
    audio.join();
    automation.join();

    EXPECT_GT (blocks.load(), 0);
    for (const auto value : allValues (processor))
        EXPECT_TRUE (std::isfinite (value));
}
