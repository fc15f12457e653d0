/*
 * The plug-in's window: it holds its processor by reference, so the processor must outlive it.
 */
#pragma once

#include "PluginProcessor.h"

class QuorlAudioEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuorlAudioEditor (QuorlAudioProcessor& processor);
    void paint (juce::Graphics& g) override;

private:
    QuorlAudioProcessor& audioProcessor;
};
