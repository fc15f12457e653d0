#pragma once

#include "OnOffButtonAttachment.h"
#include "ParameterLayout.h"
#include "PluginProcessor.h"
#include "PresetChooser.h"
#include "QuorlOmbrelLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QuorlAudioEditor : public juce::AudioProcessorEditor,
                         public juce::Timer
{
public:
    explicit QuorlAudioEditor (QuorlAudioProcessor& processorToEdit);
    ~QuorlAudioEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    void updateValueLabels();
    void randomizeSequencerSteps();

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = quorl::OnOffButtonAttachment;

    // Declared first so it outlives every child that draws with it.
    QuorlOmbrelLookAndFeel lookAndFeel;
    QuorlAudioProcessor& audioProcessor;

    // The knobs' and buttons' tooltips show in this, drawn by the look-and-feel inside the editor.
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

    // Never shown: its bounds are where paint() etches the wordmark.
    juce::Label wordmarkLabel;

    juce::Slider intensitySlider;
    juce::Label intensityLabel;
    juce::Label intensityValueLabel;
    std::unique_ptr<SliderAttachment> intensityAttachment;

    juce::Slider ghostSlider;
    juce::Label ghostLabel;
    juce::Label ghostValueLabel;
    std::unique_ptr<SliderAttachment> ghostAttachment;

    juce::Slider toneSlider;
    juce::Label toneLabel;
    juce::Label toneValueLabel;
    std::unique_ptr<SliderAttachment> toneAttachment;

    // The oversampling choice and the step count live in hidden sliders shown as button texts.
    juce::Slider oversamplingSlider;
    juce::TextButton oversamplingButton;
    juce::Label oversamplingLabel;
    std::unique_ptr<SliderAttachment> oversamplingAttachment;

    juce::TextButton incantationButton;
    juce::Label incantationLabel;
    std::unique_ptr<ButtonAttachment> incantationAttachment;

    juce::TextButton sequencerPowerButton;
    juce::TextButton sequencerLengthButton;
    juce::TextButton randomizeButton;
    juce::Slider sequencerLengthSlider;
    std::array<juce::TextButton, quorl::numSequencerSteps> stepButtons;
    std::unique_ptr<ButtonAttachment> sequencerEnabledAttachment;
    std::unique_ptr<SliderAttachment> sequencerLengthAttachment;
    std::array<std::unique_ptr<ButtonAttachment>, quorl::numSequencerSteps> stepAttachments;

    quorl::editor::PresetChooser presetBox;
    juce::Label presetLabel;

public:
    // The meter as shown: the timer smooths the processor's levels into these and paint() reads
    // them. Public so renderers and tests can pose the meter at an exact level.
    float displayedOutputLevel = 0.0f;
    float displayedGlowLevel = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorlAudioEditor)
};
