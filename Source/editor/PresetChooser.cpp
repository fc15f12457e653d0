/*
 * Runs the editor's preset box: lists factory presets and user preset files, loads, saves and
 * deletes them, and names the preset that the current parameter values match. A menu choice goes
 * from showPopup through chooseItem to a load or to the one shared dialog, whose callbacks finish
 * the job. Parameter listeners only raise a flag, and the editor's timer calls refresh, which
 * works out the name again. What is shown rests on two things kept in step: shownUserPreset, empty
 * unless a user preset is shown, and the combo box's selected id, which counts for factory presets
 * only while shownUserPreset is empty.
 */
#include "PresetChooser.h"

#include "ParameterLayout.h"
#include "presets/FactoryPresetSound.h"
#include "state/ParameterTreeSanitiser.h"
#include "Theme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace quorl::editor
{
namespace
{
    using FactoryPreset = plugins::ombrel::FactoryPreset;
    using presets::PresetManager;

    const auto& factoryPresets() { return plugins::ombrel::SaturationEngine::getFactoryPresets(); }

    // Factory items use their index plus 1 as id, since a combo box keeps 0 for "nothing
    // selected". So id 1 gives index 0, while id 0 and ids past the last factory preset give -1.
    int factoryIndexOf (int itemId)
    {
        const auto index = itemId - 1;
        return index >= 0 && index < static_cast<int> (factoryPresets().size()) ? index : -1;
    }

    /** True when the parameter sounds as the value would, within what a host's normalised round
        trip changes: an on/off parameter at 0.8 holds "on". */
    bool holds (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);
        // An entry for a parameter the state doesn't have can't be compared, so it counts as
        // matching and doesn't stop the rest of the preset from being recognised.
        if (parameter == nullptr)
            return true;

        const auto& range = parameter->getNormalisableRange();
        // Both sides pass through soundValueOf, and the preset's value is first snapped to a legal
        // step, so like is compared with like. The tolerance scales with the range: for one from
        // -1 to 1 it is 0.0002.
        const auto current = soundValueOf (id, parameter->convertFrom0to1 (parameter->getValue()));
        return std::abs (current - soundValueOf (id, range.snapToLegalValue (value))) <= 1.0e-4f * (range.end - range.start);
    }

    bool holds (juce::AudioProcessorValueTreeState& state, std::string_view id, float value) { return holds (state, asText (id), value); }

    // An empty collection gives true, so a caller whose values may be empty has to rule that out
    // first, as PresetChooser::isLoaded does.
    template <typename Values>
    bool holdsAll (juce::AudioProcessorValueTreeState& state, const Values& values)
    {
        return std::all_of (std::begin (values), std::end (values),
                            [&state] (const auto& entry) { return holds (state, entry.first, entry.second); });
    }

    bool isLoaded (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset)
    {
        return holdsAll (state, presets::factoryPresetSound (preset));
    }

    /** The values loading the tree would set, for the parameters it names. */
    std::map<juce::String, float> valuesIn (juce::ValueTree tree, juce::AudioProcessorValueTreeState& state)
    {
        // The ids are gathered before sanitising, so the result covers just the parameters the
        // tree itself gave a value for. A ValueTree is a handle to shared data: passing it by
        // value makes no copy of the children, so the caller's tree should be treated as used up.
        juce::StringArray named;
        for (const auto& child : tree)
            if (state.getParameter (child.getProperty ("id").toString()) != nullptr && child.hasProperty ("value"))
                named.add (child.getProperty ("id").toString());

        sanitiseParameterTree (tree, state);

        std::map<juce::String, float> values;
        for (const auto& id : named)
            values[id] = static_cast<float> (tree.getChildWithProperty ("id", id).getProperty ("value"));
        return values;
    }

    // The ellipsis is built from its code point because a juce::String made from a plain char
    // literal expects ASCII.
    juce::String withEllipsis (const char* text)
    {
        return juce::String (text) + juce::String::charToString (0x2026);
    }

    juce::String quoted (const juce::String& name)
    {
        return juce::String::charToString (0x201C) + name + juce::String::charToString (0x201D);
    }
} // namespace

const juce::String PresetChooser::customText { "Custom" };

PresetChooser::PresetChooser (QuorlAudioProcessor& processor)
    : audioProcessor (processor), presetManager (*processor.presetManager)
{
    // Ids start at 1 to agree with factoryIndexOf and with the ids createMenu gives the same
    // presets. User presets are never added to the box itself; they exist only in the menu.
    addItemList (audioProcessor.factoryPresetNames, 1);
    setJustificationType (juce::Justification::centredLeft);
    setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::textColourId, inkColour);
    setColour (juce::PopupMenu::backgroundColourId, panelColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentHot.withAlpha (juce::uint8 { 0x29 }));
    setColour (juce::PopupMenu::highlightedTextColourId, inkColour);

    // Selections made with the keyboard arrive here; the menu goes through chooseItem.
    onChange = [this]
    {
        // The id is 0 when the text matches no item, as with "Custom", and there is then nothing
        // to load. The selections this class makes itself send no notification, so they don't come
        // back through here and load a preset again.
        if (factoryIndexOf (getSelectedId()) >= 0)
            chooseItem (getSelectedId());
    };

    for (auto* parameter : audioProcessor.getParameters())
        parameter->addListener (this);

    // The files come first, because showLoadedPreset looks for a match among userPresets.
    readUserPresets();
    showLoadedPreset();
}

PresetChooser::~PresetChooser()
{
    // The parameters belong to the processor and outlive the editor, so a listener left behind
    // would be called after its destruction.
    for (auto* parameter : audioProcessor.getParameters())
        parameter->removeListener (this);
}

juce::PopupMenu PresetChooser::createMenu()
{
    // The folder is read each time the menu is built, so files added or removed elsewhere show up.
    // If the shown preset's file has gone, another name is found before any item is ticked.
    readUserPresets();
    if (shownUserPreset.isNotEmpty() && findUserPreset (shownUserPreset) == nullptr)
        showLoadedPreset();
    // Setting the box's text to a user preset's name also selects a factory item of the same name.
    // The id is therefore ignored while a user preset is shown, or both items would be ticked.
    const auto factoryShown = shownUserPreset.isEmpty() ? getSelectedId() : 0;

    juce::PopupMenu menu;
    for (int i = 0; i < audioProcessor.factoryPresetNames.size(); ++i)
        menu.addItem (i + 1, audioProcessor.factoryPresetNames[i], true, factoryShown == i + 1);

    menu.addSeparator();
    for (size_t i = 0; i < userPresets.size(); ++i)
        menu.addItem (firstUserPresetId + static_cast<int> (i), userPresets[i].name, true,
                      userPresets[i].name == shownUserPreset);

    if (! userPresets.empty())
        menu.addSeparator();
    menu.addItem (savePresetId, withEllipsis ("Save preset"));
    if (shownUserPreset.isNotEmpty())
        menu.addItem (deletePresetId, withEllipsis ("Delete preset"));
    return menu;
}

void PresetChooser::chooseItem (int itemId)
{
    if (const auto index = factoryIndexOf (itemId); index >= 0)
    {
        presets::applyFactoryPresetSound (audioProcessor.valueTreeState, factoryPresets()[static_cast<size_t> (index)]);

        // The chosen preset is recorded at once. The load also raises parametersChanged, but at
        // the next refresh showLoadedPreset keeps this choice as long as it matches, even if an
        // earlier preset sounds the same.
        shownUserPreset.clear();
        setSelectedId (itemId, juce::dontSendNotification);
    }
    else if (const auto user = static_cast<size_t> (itemId - firstUserPresetId); itemId >= firstUserPresetId && user < userPresets.size())
    {
        loadUserPreset (userPresets[user].name);
    }
    else if (itemId == savePresetId)
    {
        askForSaveName();
    }
    else if (const auto* shown = findUserPreset (shownUserPreset); itemId == deletePresetId && shown != nullptr)
    {
        askToDelete (*shown);
    }
}

void PresetChooser::refresh()
{
    // Only the shown user preset's file is watched here; other changes in the folder wait until
    // the menu opens or a preset is saved or deleted.
    const auto folderChanged = shownUserPreset.isNotEmpty() && ! isShownPresetAsRead();
    if (folderChanged)
        readUserPresets();
    // The exchange stands first so the flag is cleared even when folderChanged alone would settle
    // the test. Clearing it before the comparison means a change arriving meanwhile raises it
    // again for the next tick.
    if (parametersChanged.exchange (false) || folderChanged)
        showLoadedPreset();
}

PresetDialog* PresetChooser::getOpenDialog() const
{
    // A closed dialog is kept but has no parent, so having a parent is what marks it as open.
    return dialog != nullptr && dialog->getParentComponent() != nullptr ? dialog.get() : nullptr;
}

void PresetChooser::readUserPresets()
{
    // Natural order, so "Preset 2" comes before "Preset 10".
    auto names = presetManager.listPresetNames();
    names.sortNatural();

    // This ends the life of every pointer findUserPreset has returned and every reference into the
    // list, so none may be held across a call. A file that can't be read still gets an entry, with
    // no values: it stays in the menu but is never taken for the loaded preset.
    userPresets.clear();
    for (const auto& name : names)
    {
        // Stamped before reading: a change in between makes the stamp stale, never the values.
        const auto file = presetManager.findPresetFile (name);
        const auto stamp = presets::PresetFileStamp::of (file);
        juce::ValueTree tree;
        const auto read = presetManager.readPreset (name, tree);
        userPresets.push_back ({ name, file, stamp,
                                 read.wasOk() ? valuesIn (tree, audioProcessor.valueTreeState) : std::map<juce::String, float> {} });
    }
}

const PresetChooser::UserPreset* PresetChooser::findUserPreset (const juce::String& name) const
{
    const auto found = std::find_if (userPresets.begin(), userPresets.end(), [&name] (const auto& p) { return p.name == name; });
    return found != userPresets.end() ? &*found : nullptr;
}

bool PresetChooser::isShownPresetAsRead() const
{
    // False when the preset has left the list, had no stamp, or its name now leads to another file
    // or to one with a different stamp. Each case makes refresh read the folder again.
    const auto* shown = findUserPreset (shownUserPreset);
    return shown != nullptr && shown->stamp.has_value() && presetManager.findPresetFile (shown->name) == shown->file
           && presets::PresetFileStamp::of (shown->file) == shown->stamp;
}

bool PresetChooser::isLoaded (const UserPreset& preset) const
{
    // A file that names no parameter is no description of any sound.
    return ! preset.values.empty() && holdsAll (audioProcessor.valueTreeState, preset.values);
}

void PresetChooser::showLoadedPreset()
{
    auto& state = audioProcessor.valueTreeState;
    const auto& presets = factoryPresets();

    // The preset shown keeps its place while it is loaded, even where another one matches as well.
    if (shownUserPreset.isNotEmpty())
    {
        if (const auto* shown = findUserPreset (shownUserPreset); shown != nullptr && isLoaded (*shown))
            return;
    }
    else if (const auto shown = factoryIndexOf (getSelectedId()); shown >= 0 && quorl::editor::isLoaded (state, presets[static_cast<size_t> (shown)]))
    {
        return;
    }

    // A user preset holds every parameter, a factory preset only the sound: the user's is the
    // closer description of what is loaded.
    for (const auto& preset : userPresets)
        if (isLoaded (preset))
            return showUserPreset (preset.name);

    // Cleared before the factory search, since the selected id means nothing while a user preset
    // is named.
    shownUserPreset.clear();
    for (size_t i = 0; i < presets.size(); ++i)
        if (quorl::editor::isLoaded (state, presets[i]))
            return setSelectedId (static_cast<int> (i) + 1, juce::dontSendNotification);

    // With no item of that text the box's id becomes 0, so the next call finds no factory preset
    // shown and searches afresh.
    setText (customText, juce::dontSendNotification);
}

void PresetChooser::showUserPreset (const juce::String& name)
{
    shownUserPreset = name;
    setText (name, juce::dontSendNotification);
}

void PresetChooser::loadUserPreset (const juce::String& name)
{
    // Loading replaces the whole state at once; wrapping it in gestures lets a host record it as
    // the user's edit.
    juce::Array<juce::RangedAudioParameter*> touched;
    // The pointers can't be null: valuesIn keeps only ids for which the state has a parameter.
    for (const auto& preset : userPresets)
        if (preset.name == name)
            for (const auto& [id, value] : preset.values)
                touched.add (audioProcessor.valueTreeState.getParameter (id));

    for (auto* parameter : touched)
        parameter->beginChangeGesture();
    // The gestures are ended whether or not the load worked, so a host never sees one left open.
    const auto result = presetManager.loadPreset (name);
    for (auto* parameter : touched)
        parameter->endChangeGesture();

    if (result.wasOk())
        return showUserPreset (name);

    // There is nothing to decide here, so only the confirm button remains; openDialog brings the
    // cancel button back for the next use.
    auto& d = openDialog();
    d.ask ("LOAD PRESET", quoted (name) + " could not be loaded.", "OK");
    d.showError (result.getErrorMessage());
    d.cancelButton.setVisible (false);
    d.onConfirm = [this] { closeDialog(); };
}

PresetDialog& PresetChooser::openDialog()
{
    if (dialog == nullptr)
        dialog = std::make_unique<PresetDialog>();

    // One dialog serves every question, so whatever the last one set is reset here. Callers must
    // set their callbacks after this call, not before.
    dialog->cancelButton.setVisible (true);
    dialog->onNameChange = nullptr;
    dialog->onConfirm = nullptr;
    dialog->onCancel = [this] { closeDialog(); };

    if (auto* parent = getParentComponent())
    {
        parent->addAndMakeVisible (*dialog);
        dialog->toFront (true);
    }
    return *dialog;
}

void PresetChooser::closeDialog()
{
    // Only hidden: this runs from the dialog's own buttons, which must outlive their click.
    if (auto* parent = dialog->getParentComponent())
        parent->removeChildComponent (dialog.get());
}

void PresetChooser::askForSaveName()
{
    auto& d = openDialog();
    d.ask ("SAVE PRESET", "Save the current sound as a preset named", "SAVE", shownUserPreset);
    d.onNameChange = [this] { describeSaveName(); };
    d.onConfirm = [this]
    {
        const auto name = dialog->getEnteredName();
        // Checked here as well as through the disabled button, so a name with no usable character
        // never reaches the file calls.
        if (PresetManager::sanitizePresetName (name).isEmpty())
            return;
        if (presetManager.getPresetFile (name).exists())
            askToReplace (name);
        else
            save (name);
    };
    // The ask call filled in the starting name before onNameChange was set, so the note and button
    // state for that name are worked out by hand.
    describeSaveName();
}

void PresetChooser::describeSaveName()
{
    const auto name = dialog->getEnteredName();
    const auto usable = PresetManager::sanitizePresetName (name).isNotEmpty();
    const auto file = presetManager.getPresetFile (name);

    // An error from a failed save applied to the earlier name, so it goes as soon as the name
    // changes.
    dialog->showError ({});
    dialog->setConfirmEnabled (usable);
    dialog->setNameNote (! usable ? juce::String ("Letters, digits, spaces, - and _ make a name.")
                         : file.exists() ? "Replaces the file " + file.getFileName()
                                         : "Saved as the file " + file.getFileName());
}

void PresetChooser::askToReplace (const juce::String& name)
{
    // The question names the file that would be replaced, which can differ from what was typed.
    auto& d = openDialog();
    d.ask ("REPLACE PRESET", "A preset " + quoted (presetManager.getPresetFile (name).getFileNameWithoutExtension())
                                 + " exists already. Replace it with the current sound?",
           "REPLACE");
    d.onConfirm = [this, name] { save (name); };
}

void PresetChooser::save (const juce::String& name)
{
    // On failure the dialog stays open with the message, so the user can try again. On success the
    // folder is read before the name is shown, so the new file's entry and stamp are there for
    // refresh to check.
    const auto result = presetManager.savePreset (name);
    if (result.failed())
        return dialog->showError (result.getErrorMessage());

    closeDialog();
    readUserPresets();
    showUserPreset (presetManager.getPresetFile (name).getFileNameWithoutExtension());
}

void PresetChooser::askToDelete (const UserPreset& preset)
{
    auto& d = openDialog();
    d.ask ("DELETE PRESET", "Delete the preset " + quoted (preset.name) + "? Its file goes for good.", "DELETE");
    // The file as it was shown, not whatever the name leads to by the time the user confirms.
    d.onConfirm = [this, file = preset.file, stamp = preset.stamp]
    {
        // The file and stamp were copied into the callback because refresh may rebuild userPresets
        // while the dialog is open, leaving the preset reference dangling.
        const auto result = stamp.has_value() ? presetManager.deletePresetFile (file, *stamp)
                                              : juce::Result::fail ("Preset file does not exist.");
        if (result.failed())
            return dialog->showError (result.getErrorMessage());

        closeDialog();
        readUserPresets();
        // Deleting a file leaves the parameters as they are, so the name is searched for again:
        // another matching preset, or "Custom".
        shownUserPreset.clear();
        showLoadedPreset();
    };
}

void PresetChooser::showPopup()
{
    // The framework marks its box's menu active (for screen readers, and so that it opens once and
    // closes with the box) only on its own way in, which comes back here.
    if (! isPopupActive())
    {
        juce::ComboBox::keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        return;
    }
    if (menuShown)
        return;
    menuShown = true;

    auto menu = createMenu();
    menu.setLookAndFeel (&getLookAndFeel());

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withItemThatMustBeVisible (getSelectedId())
                             .withInitiallySelectedItem (getSelectedId())
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (getHeight());

    // The framework's own box ignores a choice of the item shown; this one applies it again.
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<PresetChooser> (this)] (int result)
    {
        // The menu closes asynchronously, and the box may have been deleted with the editor by
        // then.
        if (safeThis == nullptr)
            return;
        safeThis->menuShown = false;
        // Both marks are reset before the choice is acted on, so the box can open again whatever
        // follows. A result of 0 means the menu was dismissed without a choice.
        safeThis->hidePopup();
        if (result != 0)
            safeThis->chooseItem (result);
    });
}

void PresetChooser::parameterValueChanged (int, float)
{
    // This can arrive on whichever thread changed the parameter, the audio thread included, so it
    // does no more than set an atomic flag. However many changes fall between two ticks, they cost
    // one comparison.
    parametersChanged.store (true);
}

void PresetChooser::parameterGestureChanged (int, bool) {}
} // namespace quorl::editor
