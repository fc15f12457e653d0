/*
 * Opens the plug-in's editor around a real processor, works its controls as a user or host would
 * and reads back the result. Whatever reaches for a component needs open() first, since editor is
 * null until then, while parameters can be read and set without it. HostRecorder stands apart:
 * attached to a processor, it logs the changes and gestures sent out, so a test can check their
 * order.
 */
#pragma once

#include "../support/MessagePump.h"
#include "editor/PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace quorl::test
{
/** A processor and, once opened, its editor; the editor goes first on the way out. */
struct EditorHarness
{
    QuorlAudioProcessor processor;
    std::unique_ptr<QuorlAudioEditor> editor;

    QuorlAudioEditor& open()
    {
        editor = std::make_unique<QuorlAudioEditor> (processor);
        return *editor;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        if (auto* p = processor.valueTreeState.getParameter (id))
            return *p;
        throw std::runtime_error ("no parameter " + id.toStdString());
    }

    /** Sets a parameter in its own units, as a host would. */
    void set (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        // JUCE expects a value from 0 to 1 here, and the call also informs the listeners, an
        // attached HostRecorder among them.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float get (const juce::String& id) { return processor.valueTreeState.getRawParameterValue (id)->load(); }

    template <typename ComponentType = juce::Component>
    ComponentType& child (const juce::String& name)
    {
        // Looks at direct children only; one with the right name but another type is passed over.
        for (auto* c : editor->getChildren())
            if (c->getName() == name)
                if (auto* typed = dynamic_cast<ComponentType*> (c))
                    return *typed;

        throw std::runtime_error ("no child named " + name.toStdString());
    }

    juce::TextButton& button (const juce::String& name) { return child<juce::TextButton> (name); }
    juce::TextButton& step (int index) { return button ("step" + juce::String (index)); }

    /** The readout sits right after its knob and caption in the editor's children. */
    juce::Label& readout (const juce::String& knobName)
    {
        // A knob at index 4 has its caption at 5 and its readout at 6, so the order in which the
        // editor adds its children matters.
        const auto index = editor->getIndexOfChildComponent (&child<juce::Slider> (knobName)) + 2;
        if (auto* label = dynamic_cast<juce::Label*> (editor->getChildComponent (index)))
            return *label;
        throw std::runtime_error ("no readout after " + knobName.toStdString());
    }

    /** Clicks the way the mouse does, then lets the asynchronous follow-ups arrive. */
    void click (juce::Button& b)
    {
        // triggerClick only posts a message and the handler runs once the queue is delivered, so
        // without the next line a test would look too early.
        b.triggerClick();
        deliverPendingMessages();
    }

    std::vector<int> visibleSteps()
    {
        std::vector<int> visible;
        for (int i = 0; i < quorl::numSequencerSteps; ++i)
            if (step (i).isVisible())
                visible.push_back (i);
        return visible;
    }

    juce::Image render() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }
};

/** Records every parameter change and gesture edge the host would see, in order. */
struct HostRecorder : juce::AudioProcessorListener
{
    enum Kind { begin, change, end };
    struct Event
    {
        Kind kind;
        int index;
        float value;
    };

    // Listening lasts as long as the recorder, which the processor must outlive, since the
    // destructor unregisters from it.
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ({ change, index, value });
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ begin, index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ end, index, 0.0f });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::vector<Event> events;
};
} // namespace quorl::test
