#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace quorl::editor
{
/** A question drawn inside the editor, over a dimmed copy of it: a title, a message, optionally a
    name field with a line beneath it, a line for errors and two buttons. It never blocks: the
    buttons, Return and Escape call back, and the owner decides what follows. Lays itself over its
    parent's whole area when added, and keeps the keyboard to itself while it asks: Tab cycles
    through its own controls, and focus that lands behind it comes back. */
class PresetDialog : public juce::Component,
                     private juce::FocusChangeListener
{
public:
    PresetDialog();
    ~PresetDialog() override;

    /** Puts a new question: with a name field when initialName is given. Clears the error line. */
    void ask (const juce::String& title, const juce::String& message, const juce::String& confirmText,
              std::optional<juce::String> initialName = std::nullopt);

    void setNameNote (const juce::String& note);
    void setConfirmEnabled (bool enabled);
    void showError (const juce::String& message);

    juce::String getEnteredName() const;
    juce::String getTitle() const;
    juce::String getNameNote() const;
    juce::String getError() const;

    juce::TextEditor nameField;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton;

    /** Called when the name field's text changes, so the owner can describe it. */
    std::function<void()> onNameChange;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentSizeChanged() override;
    void parentHierarchyChanged() override;

private:
    juce::Rectangle<int> panelBounds() const;
    void focusFirstControl();
    void globalFocusChanged (juce::Component* focusedComponent) override;

    juce::Label titleLabel, messageLabel, noteLabel, errorLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialog)
};
} // namespace quorl::editor
