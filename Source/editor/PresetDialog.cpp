/*
 * Shows a question panel over its parent and reports the answer only through callbacks that the
 * owner sets. ask() loads the texts, clears the note and error lines and enables the confirm
 * button again, then lays out and moves the focus, so an owner calls setNameNote,
 * setConfirmEnabled or showError after it. Return and Escape are turned into clicks on the two
 * buttons, so keyboard and mouse answers take the same path. Whether nameField is visible is the
 * shared state that picks the panel height, the layout and the control focused first.
 */
#include "PresetDialog.h"

#include "Theme.h"

namespace quorl::editor
{
namespace
{
    constexpr int panelWidth = 440;
    constexpr int margin = 26;
    constexpr int buttonWidth = 104;
    constexpr int buttonHeight = 34;

    // Through a copy: the callback may hand the dialog a new question, replacing itself.
    void call (std::function<void()> callback)
    {
        // Calling an empty std::function throws, so a callback the owner has not set is skipped.
        if (callback)
            callback();
    }

    void styleLine (juce::Label& label, const juce::Font& font, juce::Colour colour)
    {
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setBorderSize ({});
        // The labels let clicks through to the dialog beneath them.
        label.setInterceptsMouseClicks (false, false);
    }
} // namespace

PresetDialog::PresetDialog()
{
    // Its controls hold the focus, never the dialog itself, whose neighbours Tab would reach.
    setWantsKeyboardFocus (false);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    styleLine (titleLabel, makeUiFont (12.0f, "Bold"), inkMuted.brighter (0.35f));
    styleLine (messageLabel, makeUiFont (15.0f, "Medium"), inkColour);
    messageLabel.setJustificationType (juce::Justification::topLeft);
    styleLine (noteLabel, makeUiFont (12.0f, "Bold"), inkMuted.brighter (0.35f));
    styleLine (errorLabel, makeUiFont (13.0f, "Bold"), alertColour);
    for (auto* label : { &titleLabel, &messageLabel, &noteLabel, &errorLabel })
        addAndMakeVisible (*label);

    nameField.setFont (makeUiFont (17.0f, "Bold"));
    nameField.setIndents (12, 8);
    nameField.setColour (juce::TextEditor::backgroundColourId, displayColour);
    nameField.setColour (juce::TextEditor::textColourId, inkColour);
    nameField.setColour (juce::TextEditor::highlightColourId, accentHot.withAlpha (juce::uint8 { 0x40 }));
    nameField.setColour (juce::TextEditor::highlightedTextColourId, inkColour);
    nameField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x16FFFFFF));
    nameField.setColour (juce::TextEditor::focusedOutlineColourId, accentHot);
    nameField.setColour (juce::CaretComponent::caretColourId, accentHot);
    nameField.onTextChange = [this]
    {
        call (onNameChange);
    };
    // triggerClick() posts the click, and a disabled button ignores it, so Return cannot confirm
    // while the owner has disabled the button.
    nameField.onReturnKey = [this] { confirmButton.triggerClick(); };
    nameField.onEscapeKey = [this] { cancelButton.triggerClick(); };
    // Added hidden: ask() shows the field only for questions that pass an initial name.
    addChildComponent (nameField);

    // Named so the look-and-feel draws them as the editor's rectangular value buttons.
    confirmButton.setName ("confirm");
    confirmButton.onClick = [this]
    {
        call (onConfirm);
    };
    addAndMakeVisible (confirmButton);

    cancelButton.setName ("cancel");
    cancelButton.setButtonText ("CANCEL");
    cancelButton.onClick = [this]
    {
        call (onCancel);
    };
    addAndMakeVisible (cancelButton);
}

PresetDialog::~PresetDialog()
{
    // The desktop keeps a plain pointer to its focus listeners, so a dialog left registered would
    // be called after its destruction.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void PresetDialog::ask (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                        std::optional<juce::String> initialName)
{
    titleLabel.setText (title, juce::dontSendNotification);
    messageLabel.setText (message, juce::dontSendNotification);
    confirmButton.setButtonText (confirmText);
    confirmButton.setEnabled (true);
    errorLabel.setText ({}, juce::dontSendNotification);
    noteLabel.setText ({}, juce::dontSendNotification);

    nameField.setVisible (initialName.has_value());
    noteLabel.setVisible (initialName.has_value());
    if (initialName.has_value())
    {
        // With true the field reports the change, so onNameChange also runs for an initial name
        // that differs from the text already there.
        nameField.setText (*initialName, true);
        nameField.selectAll();
    }

    // The dialog's own bounds stay the same from one question to the next, so JUCE would not lay
    // it out again although the name field may have come or gone.
    resized();
    focusFirstControl();
}

void PresetDialog::focusFirstControl()
{
    // JUCE expects a component to be on screen when it grabs the focus, so a question asked before
    // that leaves the focus where it is.
    if (! isShowing())
        return;
    if (nameField.isVisible())
        nameField.grabKeyboardFocus();
    else
        (confirmButton.isEnabled() ? confirmButton : cancelButton).grabKeyboardFocus();
}

// Brings the focus back when it lands on a component inside the parent but outside the dialog.
// Null, meaning nothing is focused, and components outside the parent are left alone. Once one of
// the dialog's own controls has the focus the last test fails, so the grab does not repeat itself.
void PresetDialog::globalFocusChanged (juce::Component* focusedComponent)
{
    // A control behind the question must not take keys while it is open: Return would toggle it.
    auto* parent = getParentComponent();
    if (focusedComponent != nullptr && parent != nullptr && isShowing() && parent->isParentOf (focusedComponent)
        && ! isParentOf (focusedComponent))
        focusFirstControl();
}

// The note line is visible only together with the name field, so a note set for a plain question
// does not appear.
void PresetDialog::setNameNote (const juce::String& note) { noteLabel.setText (note, juce::dontSendNotification); }
void PresetDialog::setConfirmEnabled (bool enabled) { confirmButton.setEnabled (enabled); }
void PresetDialog::showError (const juce::String& message) { errorLabel.setText (message, juce::dontSendNotification); }

// The text exactly as typed, neither trimmed nor checked.
juce::String PresetDialog::getEnteredName() const { return nameField.getText(); }
juce::String PresetDialog::getTitle() const { return titleLabel.getText(); }
juce::String PresetDialog::getNameNote() const { return noteLabel.getText(); }
juce::String PresetDialog::getError() const { return errorLabel.getText(); }

// The heights must hold what resized() stacks. With a name field the rows take 164 and the button
// strip 60, so 224 of 236; without it they take 130 and 60, so 190 of 200.
juce::Rectangle<int> PresetDialog::panelBounds() const
{
    const auto height = nameField.isVisible() ? 236 : 200;
    return getLocalBounds().withSizeKeepingCentre (panelWidth, height);
}

void PresetDialog::paint (juce::Graphics& g)
{
    // The editor stays in view, dimmed, so the question is plainly about it.
    g.fillAll (juce::Colours::black.withAlpha (juce::uint8 { 0xB8 }));
    const auto panel = panelBounds().toFloat();
    drawFloatingPanel (g, panel, 14.0f);

    g.setColour (accentHot.withAlpha (juce::uint8 { 0xD9 }));
    g.fillRect (panel.getX(), panel.getY() + 22.0f, 3.0f, 18.0f);
}

void PresetDialog::resized()
{
    auto area = panelBounds().reduced (margin, 0);
    area.removeFromTop (22);
    titleLabel.setBounds (area.removeFromTop (18));
    area.removeFromTop (10);
    // One line of message beside a name field, or room for a wrapped one without it.
    messageLabel.setBounds (area.removeFromTop (nameField.isVisible() ? 22 : 48));
    area.removeFromTop (10);

    if (nameField.isVisible())
    {
        nameField.setBounds (area.removeFromTop (36));
        area.removeFromTop (6);
        noteLabel.setBounds (area.removeFromTop (18));
    }

    // The error line keeps its space while empty, so an error appearing moves nothing else.
    errorLabel.setBounds (area.removeFromTop (22));

    // Takes 60 from the bottom and uses its top 34, which leaves the 26 margin below the buttons.
    auto buttons = area.removeFromBottom (margin + buttonHeight).removeFromTop (buttonHeight);
    // Filled from the right: within the 440 wide panel, cancel spans 310 to 414 and confirm 194 to
    // 298.
    cancelButton.setBounds (buttons.removeFromRight (buttonWidth));
    buttons.removeFromRight (12);
    confirmButton.setBounds (buttons.removeFromRight (buttonWidth));
}

// The focused control sees a key first, and a focused JUCE button takes Return as its own click,
// so Return on cancel cancels. Other keys return false and travel on to the parents.
bool PresetDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
        confirmButton.triggerClick();
    else if (key == juce::KeyPress::escapeKey)
        cancelButton.triggerClick();
    else
        return false;
    return true;
}

void PresetDialog::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

// Being added to a parent is not a size change of that parent, so the first fit has to be made
// here.
void PresetDialog::parentHierarchyChanged()
{
    parentSizeChanged();
}
} // namespace quorl::editor
