#pragma once

#include "AudioDifference.h"
#include "ParameterLayout.h"
#include "PluginProcessor.h"
#include "Signals.h"
#include "presets/FactoryPresetSound.h"

#include <functional>
#include <vector>

namespace quorl::test
{
inline float valueOf (QuorlAudioProcessor& processor, const juce::String& id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

/** Sets a parameter in its own units, as a host or the editor would. */
inline void setValue (QuorlAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Sets the six sound parameters of a factory preset, as choosing it in the editor does. */
inline void applyPresetSound (QuorlAudioProcessor& processor, const quorl::plugins::ombrel::FactoryPreset& preset)
{
    quorl::presets::applyFactoryPresetSound (processor.valueTreeState, preset);
}

/** Every parameter's current value, in catalogue order. */
inline std::vector<float> allValues (QuorlAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (parameter->getValue()));
    return values;
}

/** A play head that reports a fixed position, as a host does for one block. */
struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<double> ppq;
    juce::Optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        return info;
    }
};

/** Runs `audio` through the processor in blocks of `blockSize`, in place. `beforeBlock` is called
    with each block's first sample index. */
inline void processInBlocks (QuorlAudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize,
                             const std::function<void (int)>& beforeBlock = {})
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
        if (beforeBlock)
            beforeBlock (start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }
}

} // namespace quorl::test
