#pragma once

#include "ParameterLayout.h"
#include "dsp/SaturationEngine.h"
#include "dsp/SequencerGate.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class QuorlAudioProcessor : public juce::AudioProcessor
{
public:
    QuorlAudioProcessor();
    ~QuorlAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The processor last made on this thread: an entry point that wraps the framework's finds here
        the processor the framework just made. */
    static QuorlAudioProcessor*& lastMadeOnThisThread() noexcept;

    /** The user's preset folder: <application data>/Quorl Audio/Quorl Ombrel/Presets. */
    static juce::File getDefaultPresetDirectory();

    juce::AudioProcessorValueTreeState valueTreeState;
    std::unique_ptr<quorl::presets::PresetManager> presetManager;
    quorl::plugins::ombrel::SaturationEngine engine;
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<float> glowLevel { 0.0f };
    juce::StringArray factoryPresetNames;

private:
    struct Snapshot
    {
        quorl::plugins::ombrel::Settings settings;
        int oversamplingMode = 1;
        bool sequencerEnabled = false;
        quorl::plugins::ombrel::SequencerPattern pattern;
    };

    Snapshot takeSnapshot() const noexcept;
    quorl::plugins::ombrel::SequencerClock readClock() const;
    void processStretch (juce::dsp::AudioBlock<float> block, const Snapshot& snapshot,
                         const quorl::plugins::ombrel::SequencerClock& clock, int firstSample);
    void updateMeters (const juce::AudioBuffer<float>& buffer, float intensity) noexcept;

    // Resolved once so the audio thread never looks parameters up by name.
    std::array<std::atomic<float>*, quorl::numParameters> rawParameters {};

    // Holds the untouched input for the sequencer; sized in prepareToPlay, which also fixes the
    // longest stretch handed to the engine.
    juce::AudioBuffer<float> dryBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorlAudioProcessor)
};
