#include "PluginEditor.h"

QuorlAudioEditor::QuorlAudioEditor (QuorlAudioProcessor& owner)
    : AudioProcessorEditor (owner), audioProcessor (owner)
{
    setSize (1080, 640);
}

void QuorlAudioEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
