#pragma once

#include "ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorl
{
/** Binds a toggle button to an on/off parameter, lit exactly when the sound has it on: above 0.5.
    The framework's own button attachment lights at 0.5 itself, where the processor is off. */
class OnOffButtonAttachment : private juce::Button::Listener
{
public:
    OnOffButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Button& buttonToUse)
        : button (buttonToUse),
          attachment (*state.getParameter (parameterId), [this] (float value) { showValue (value); }, state.undoManager)
    {
        button.addListener (this);
        attachment.sendInitialUpdate();
    }

    ~OnOffButtonAttachment() override { button.removeListener (this); }

    OnOffButtonAttachment (const OnOffButtonAttachment&) = delete;
    OnOffButtonAttachment& operator= (const OnOffButtonAttachment&) = delete;

private:
    void showValue (float value)
    {
        const juce::ScopedValueSetter<bool> showing (updatingButton, true);
        button.setToggleState (readsAsOn (value), juce::sendNotificationSync);
    }

    void buttonClicked (juce::Button*) override
    {
        if (! updatingButton)
            attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
    }

    juce::Button& button;
    juce::ParameterAttachment attachment;
    bool updatingButton = false;
};
} // namespace quorl
