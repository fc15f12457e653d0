/*
 * Drives the preset box of an open editor and checks what it shows against the parameter values in
 * the processor and the preset files on disk. A test sets up values or files, acts through the
 * box, its menu or its dialog, and then runs the editor's timer callback by hand, because the box
 * notices changes from elsewhere on a tick. Tests of user presets share a fixture that opens the
 * editor over a scratch home, so that saving, deleting and rewriting files stays apart from real
 * presets. Where real menus or key presses take part, the editor goes on screen first and pending
 * messages are delivered before the result is read.
 */
#include "EditorHarness.h"
#include "OnScreen.h"

#include "support/ScopedHome.h"

#include <functional>
#include <set>

using quorl::test::deliverPendingMessages;
using quorl::test::EditorHarness;
using quorl::editor::PresetChooser;

namespace
{
// Values are in each parameter's own units, as h.set takes them: an outputTrim of -2.0 is set as
// -2.0, not as a fraction of its range. The sequencer has no field, since it plays no part in
// matching a factory preset.
struct Sound
{
    const char* name;
    float intensity, tone, ghost, incantation, outputTrim, oversampling;
};

// In menu order: the sound at index i has menu id i + 1, so factorySounds[2], Tape Kiss, is chosen
// with chooseItem (3). The values are written out rather than taken from the processor, so a
// changed factory preset no longer matches and fails the tests.
const Sound factorySounds[] {
    { "Gentle Ember", 0.32f, -0.12f, 0.05f, 1.0f, 0.0f, 0.0f },
    { "Mix Ombrel", 0.45f, 0.0f, 0.15f, 1.0f, -1.0f, 1.0f },
    { "Tape Kiss", 0.58f, -0.05f, 0.28f, 1.0f, -2.0f, 1.0f },
    { "Spell Fire", 0.74f, 0.18f, 0.42f, 1.0f, -3.5f, 2.0f },
    { "Ethereal Glow", 0.25f, 0.85f, 0.75f, 1.0f, -0.5f, 1.0f },
    { "Deep Cauldron", 0.82f, -0.95f, 0.35f, 1.0f, -4.0f, 1.0f },
    { "Quorl's Breath", 0.15f, 0.0f, 0.95f, 1.0f, 0.0f, 2.0f },
    { "Poltergeist", 0.95f, 0.45f, 0.9f, 1.0f, -6.0f, 2.0f },
};

// Touches these six parameters and leaves the sequencer and its steps as they were.
void setSound (EditorHarness& h, const Sound& sound)
{
    h.set ("intensity", sound.intensity);
    h.set ("tone", sound.tone);
    h.set ("ghost", sound.ghost);
    h.set ("incantation", sound.incantation);
    h.set ("outputTrim", sound.outputTrim);
    h.set ("oversamplingMode", sound.oversampling);
}

// Needs an open editor, as the box is one of its children; the reference dies with h.editor.
PresetChooser& chooserOf (EditorHarness& h)
{
    return h.child<PresetChooser> ("");
}

/** What the box shows once the editor has had a tick to notice parameter changes. */
juce::String shownAfterTick (EditorHarness& h)
{
    // Called directly, so no test has to wait for the real timer.
    h.editor->timerCallback();
    return chooserOf (h).getText();
}

// Returns a list rather than one name, so that a second tick left behind shows up as a mismatch.
juce::StringArray tickedItems (PresetChooser& chooser)
{
    juce::StringArray ticked;
    // Kept in a variable because the iterator points into the menu and doesn't copy it; iterating
    // over the temporary would leave it dangling.
    const auto menu = chooser.createMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    return ticked;
}

/** A host's state block holding the given sound. */
juce::MemoryBlock stateWith (const Sound& sound)
{
    // A second processor writes the block, so the harness under test meets these values only when
    // it restores them. No editor is opened, as the state belongs to the processor.
    EditorHarness other;
    setSound (other, sound);
    juce::MemoryBlock block;
    other.processor.getStateInformation (block);
    return block;
}
} // namespace

TEST (PresetChooser, ShowsThePresetWhoseValuesAreLoaded)
{
    const auto& tapeKiss = factorySounds[2];
    const auto& spellFire = factorySounds[3];

    // One row of the table. beforeOpening prepares the processor, the editor opens, afterOpening
    // acts on it, and after one more tick the box must read `shown`.
    struct Situation
    {
        const char* what;
        std::function<void (EditorHarness&)> beforeOpening;
        std::function<void (EditorHarness&)> afterOpening;
        const char* shown;
    };

    // The two round-trip rows bracket the tolerance: 30 * 0.5e-4 moves the trim by 0.0015 to
    // -1.9985, which still counts as Tape Kiss, while 30 * 3.0e-4 moves it by 0.009 to -1.991,
    // which doesn't.
    std::vector<Situation> situations {
        { "fresh editor at the defaults", [] (EditorHarness&) {}, [] (EditorHarness&) {}, "Custom" },
        { "Tape Kiss chosen, then the intensity knob moved", [] (EditorHarness&) {},
          [] (EditorHarness& h)
          {
              chooserOf (h).chooseItem (3);
              // Moves the slider rather than the parameter, and synchronously, so its listeners
              // have run before the tick that follows.
              h.child<juce::Slider> ("intensity").setValue (0.7, juce::sendNotificationSync);
          },
          "Custom" },
        { "the knob moved back to Tape Kiss's value", [] (EditorHarness&) {},
          [] (EditorHarness& h)
          {
              chooserOf (h).chooseItem (3);
              h.set ("intensity", 0.7f);
              // Lets the box notice 0.7 first. Without this tick it would go from 0.58 to 0.58 and
              // could keep its old text without matching anything again.
              shownAfterTick (h);
              h.set ("intensity", 0.58f);
          },
          "Tape Kiss" },
        { "Tape Kiss within a host's round trip", [&] (EditorHarness& h) { setSound (h, tapeKiss); },
          [] (EditorHarness& h) { h.set ("outputTrim", -2.0f + 30.0f * 0.5e-4f); }, "Tape Kiss" },
        { "Tape Kiss just beyond a host's round trip", [&] (EditorHarness& h) { setSound (h, tapeKiss); },
          [] (EditorHarness& h) { h.set ("outputTrim", -2.0f + 30.0f * 3.0e-4f); }, "Custom" },
        // On/off values count as the sound reads them: on above one half.
        { "Tape Kiss with its incantation at 0.8", [&] (EditorHarness& h) { setSound (h, tapeKiss); },
          [] (EditorHarness& h) { h.set ("incantation", 0.8f); }, "Tape Kiss" },
        { "Tape Kiss with its incantation at 0.5", [&] (EditorHarness& h) { setSound (h, tapeKiss); },
          [] (EditorHarness& h) { h.set ("incantation", 0.5f); }, "Custom" },
        { "the sequencer is no part of a factory preset", [&] (EditorHarness& h) { setSound (h, tapeKiss); },
          [] (EditorHarness& h)
          {
              h.set ("sequencerEnabled", 1.0f);
              h.set ("step3", 1.0f);
          },
          "Tape Kiss" },
        { "Tape Kiss shown, then the host restores Spell Fire", [&] (EditorHarness& h) { setSound (h, tapeKiss); },
          [&] (EditorHarness& h)
          {
              // Held in a local, since setStateInformation gets a bare pointer into it.
              const auto block = stateWith (spellFire);
              h.processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
          },
          "Spell Fire" },
        { "Tape Kiss shown, then the host restores other values", [&] (EditorHarness& h) { setSound (h, tapeKiss); },
          [&] (EditorHarness& h)
          {
              // A copy, because spellFire refers to the shared table. With ghost at 0.5 instead of
              // 0.42 the sound matches no factory preset.
              auto sound = spellFire;
              sound.ghost = 0.5f;
              const auto block = stateWith (sound);
              h.processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
          },
          "Custom" },
    };

    // Leaves ghost at 0.9 after saving at 0.41, so the box can't read "Mine" on opening; the row's
    // second step has to bring 0.41 back. A failed ASSERT leaves this lambda only, not the test.
    const auto saveMineAtGhost041 = [] (EditorHarness& h)
    {
        h.set ("ghost", 0.41f);
        ASSERT_TRUE (h.processor.presetManager->savePreset ("Mine").wasOk());
        h.set ("ghost", 0.9f);
    };
    situations.push_back ({ "a user preset chosen", saveMineAtGhost041,
                            [] (EditorHarness& h)
                            {
                                // Building the menu reads the folder. "Mine" is the one user
                                // preset in it, so it has the first user id.
                                chooserOf (h).createMenu();
                                chooserOf (h).chooseItem (PresetChooser::firstUserPresetId);
                            },
                            "Mine" });
    // Nothing is chosen here: the values alone, with ghost back at 0.41, must lead to the name.
    situations.push_back ({ "a user preset's values restored", saveMineAtGhost041,
                            [] (EditorHarness& h) { h.set ("ghost", 0.41f); }, "Mine" });

    // These lambdas run after this loop has ended. Capturing `sound` by reference still holds,
    // because it refers to an element of factorySounds and not to a copy made for one pass.
    for (const auto& sound : factorySounds)
        situations.push_back ({ "fresh editor at a factory preset's values", [&] (EditorHarness& h) { setSound (h, sound); },
                                [] (EditorHarness&) {}, sound.name });

    for (const auto& s : situations)
    {
        SCOPED_TRACE (juce::String (s.what) + " -> " + s.shown);
        // Must come before the harness, whose processor looks for its preset folder as it is
        // built, and so also outlives it.
        const quorl::test::ScopedHome home; // user presets of this situation only
        EditorHarness h;
        s.beforeOpening (h);
        h.open();
        s.afterOpening (h);

        // Checked before tickedItems, because building the menu can itself bring the text up to
        // date and would hide a missed tick.
        EXPECT_EQ (shownAfterTick (h), s.shown);
        auto& chooser = chooserOf (h);
        if (juce::String (s.shown) == "Custom")
        {
            // Zero is the framework's id for nothing selected: "Custom" is text without an item
            // behind it.
            EXPECT_EQ (chooser.getSelectedId(), 0);
            EXPECT_TRUE (tickedItems (chooser).isEmpty());
        }
        else
        {
            EXPECT_EQ (tickedItems (chooser), juce::StringArray (s.shown));
        }
    }
}

TEST (PresetChooser, CustomIsWrittenLikeAPresetName)
{
    // The framework dims the text of a box with nothing selected; "Custom" is a reading, not a hint.
    const auto brightestInk = [] (EditorHarness& h)
    {
        auto& chooser = chooserOf (h);
        // Cuts 18 px off the left and 40 off the right, so that what is drawn at the ends of the
        // box can't supply the brightest pixel.
        const auto image = chooser.createComponentSnapshot (chooser.getLocalBounds().withTrimmedLeft (18).withTrimmedRight (40));
        // The text is light on dark, so its brightest pixel comes closest to the full text colour.
        // An average would vary with the letters of the two names.
        float brightest = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                brightest = juce::jmax (brightest, image.getPixelAt (x, y).getPerceivedBrightness());
        return brightest;
    };

    EditorHarness custom;
    custom.open();
    ASSERT_EQ (chooserOf (custom).getText(), "Custom");

    EditorHarness preset;
    // Set before opening, so the box has the name from the start and needs no tick.
    setSound (preset, factorySounds[0]);
    preset.open();
    ASSERT_EQ (chooserOf (preset).getText(), "Gentle Ember");

    // Comparing the two texts isn't enough, as both could be dimmed alike; the second check ties
    // the reading to the text colour itself.
    EXPECT_NEAR (brightestInk (custom), brightestInk (preset), 0.02f);
    EXPECT_NEAR (brightestInk (custom), juce::Colour (0xFFDEDAD2).getPerceivedBrightness(), 0.05f);
}

// A plain combo box reports no change when its current item is picked again, which would leave a
// moved knob where it is. Choosing must therefore apply the values even if the selection stays the
// same.
TEST (PresetChooser, ChoosingTheShownPresetAgainAppliesItAgain)
{
    EditorHarness h;
    quorl::test::showOnScreen (h.open());

    auto& chooser = chooserOf (h);
    chooser.chooseItem (3);
    h.set ("intensity", 0.9f);
    h.set ("ghost", 0.6f);
    ASSERT_EQ (shownAfterTick (h), "Custom");

    chooser.chooseItem (3);
    EXPECT_NEAR (h.get ("intensity"), 0.58f, 1.0e-5f);
    EXPECT_NEAR (h.get ("ghost"), 0.28f, 1.0e-5f);
    EXPECT_EQ (shownAfterTick (h), "Tape Kiss");

    // Through the menu itself, before a tick has noticed the change: it opens on the item shown,
    // and Return picks it.
    h.editor->stopTimer();
    // With the timer stopped, the box still has Tape Kiss selected although intensity is 0.9, so
    // Return picks the item that is already current.
    h.set ("intensity", 0.9f);
    ASSERT_EQ (chooser.getText(), "Tape Kiss");
    chooser.showPopup();
    // The menu opens a message after showPopup, so there is no modal component to find before
    // this.
    deliverPendingMessages();
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    // Given to the menu directly, so the result doesn't depend on which window has the display's
    // keyboard focus.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The menu reports its choice asynchronously; the values are applied while these messages are
    // delivered.
    deliverPendingMessages();

    EXPECT_NEAR (h.get ("intensity"), 0.58f, 1.0e-5f);
    EXPECT_EQ (shownAfterTick (h), "Tape Kiss");
    EXPECT_FALSE (chooser.isPopupActive());
}

TEST (PresetChooser, TheOpenMenuIsMarkedOpenOpensOnceAndGoesWithTheBox)
{
    EditorHarness h;
    quorl::test::showOnScreen (h.open());
    auto& chooser = chooserOf (h);
    // Counts every modal component in the process, so the numbers below hold only if no earlier
    // test has left one open.
    const auto openMenus = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); };

    chooser.showPopup();
    deliverPendingMessages();
    ASSERT_EQ (openMenus(), 1);
    EXPECT_TRUE (chooser.isPopupActive());
    EXPECT_TRUE (chooser.getAccessibilityHandler()->getCurrentState().isExpanded()) << "what a screen reader is told";

    // Pressed again, by a screen reader or by the keyboard, while it is open.
    chooser.showPopup();
    chooser.getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    chooser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Delivered after all three attempts, so that an opening queued by one of them would show up
    // as a second modal component.
    deliverPendingMessages();
    EXPECT_EQ (openMenus(), 1);

    // Takes the box with it, so `chooser` dangles from here on. The messages after it let the menu
    // finish closing.
    h.editor.reset();
    deliverPendingMessages();
    EXPECT_EQ (openMenus(), 0);
}

//==============================================================================
namespace
{
/** An open editor whose user presets live in a scratch folder of their own. */
struct UserPresets : testing::Test
{
    quorl::test::ScopedHome home; // first: the processor makes its preset folder under it
    EditorHarness h;
    // Member order matters: the directory is worked out once `home` is in force, and `manager`
    // refers to an object that belongs to the processor in `h`.
    juce::File folder = QuorlAudioProcessor::getDefaultPresetDirectory();
    quorl::presets::PresetManager& manager = *h.processor.presetManager;

    // Opens before a test has saved anything, so presets made in a test body always reach an
    // editor that is already open.
    UserPresets() { h.open(); }

    PresetChooser& chooser() { return chooserOf (h); }

    // Throws when there is no dialog, which the test framework reports as a failure, instead of
    // handing back a null to crash on. An ASSERT can't stand here, as it needs a function
    // returning void. Ask again after each click, since a click may close or replace the dialog.
    quorl::editor::PresetDialog& dialog()
    {
        if (auto* d = chooser().getOpenDialog())
            return *d;
        throw std::runtime_error ("no dialog open");
    }

    /** The menu's entries as it opens now; "-" for a separator. */
    juce::StringArray menuTexts()
    {
        juce::StringArray texts;
        const auto menu = chooser().createMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);
        return texts;
    }

    // Builds the menu as an opening would, so a preset saved a moment ago is found. The first item
    // with the text wins; a missing one throws, so that no test goes on with an arbitrary id.
    int menuIdOf (const juce::String& text)
    {
        const auto menu = chooser().createMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return it.getItem().itemID;
        throw std::runtime_error ("no menu item " + text.toStdString());
    }

    /** Types into the name field; the field reports the change asynchronously, as when typing. */
    void typeName (const juce::String& name)
    {
        // The second argument asks for a change notice, which is how the dialog learns of the new
        // name.
        dialog().nameField.setText (name, true);
        deliverPendingMessages();
    }

    // Reads the file through the manager, so a value that is only in the processor doesn't count.
    // An id the preset lacks reads as 0, because the empty child tree has no value; an expected 0
    // would therefore prove little.
    float savedValue (const juce::String& presetName, const juce::String& id)
    {
        juce::ValueTree tree;
        EXPECT_TRUE (manager.readPreset (presetName, tree).wasOk());
        return static_cast<float> (tree.getChildWithProperty ("id", id).getProperty ("value"));
    }
};

// One character, not three dots: the items below are found by comparing whole texts. It has to be
// defined before them, as they are built from it in this order.
const juce::String ellipsis = juce::String::charToString (0x2026);
const juce::String saveItem = "Save preset" + ellipsis;
const juce::String deleteItem = "Delete preset" + ellipsis;
} // namespace

TEST_F (UserPresets, SavingAsksForANameShowsItsFileAndCreatesTheFolderAgain)
{
    h.set ("intensity", 0.66f);
    // A user preset holds the step pattern too, which a factory preset doesn't.
    h.set ("step4", 1.0f);
    chooser().chooseItem (menuIdOf (saveItem));

    EXPECT_EQ (dialog().getTitle(), "SAVE PRESET");
    EXPECT_EQ (dialog().getEnteredName(), "");
    EXPECT_FALSE (dialog().confirmButton.isEnabled());

    typeName ("!?.");
    EXPECT_FALSE (dialog().confirmButton.isEnabled()) << "nothing of that name would be left";

    // The space becomes an underscore in the file name, and the preset is listed by its file:
    // typed as "Night Tape", it appears as "Night_Tape" below.
    typeName ("Night Tape");
    EXPECT_TRUE (dialog().confirmButton.isEnabled());
    EXPECT_TRUE (dialog().getNameNote().contains ("Night_Tape.preset")) << dialog().getNameNote();

    // Removed while the plug-in was loaded: saving makes it again.
    ASSERT_TRUE (folder.deleteRecursively());
    h.click (dialog().confirmButton);

    EXPECT_EQ (chooser().getOpenDialog(), nullptr);
    ASSERT_TRUE (folder.getChildFile ("Night_Tape.preset").existsAsFile());
    EXPECT_NEAR (savedValue ("Night_Tape", "intensity"), 0.66f, 1.0e-6f);
    EXPECT_EQ (savedValue ("Night_Tape", "step4"), 1.0f);
    EXPECT_EQ (shownAfterTick (h), "Night_Tape");
    EXPECT_EQ (tickedItems (chooser()), juce::StringArray ("Night_Tape"));
    EXPECT_TRUE (menuTexts().contains (deleteItem));
}

TEST_F (UserPresets, MenuListsUserPresetsInNaturalOrderReadAgainAtEachOpening)
{
    // Saved "elsewhere", after the editor opened.
    for (const auto* name : { "Preset 10", "alpha", "Preset 2" })
        ASSERT_TRUE (manager.savePreset (name).wasOk());

    // Natural order compares the numbers as numbers: 2 comes before 10, where a plain comparison
    // of characters would put Preset_10 first. Case is ignored too, or "alpha" would follow both.
    // There is no delete entry, as the box shows no user preset.
    auto expected = h.processor.factoryPresetNames;
    expected.addArray ({ "-", "alpha", "Preset_2", "Preset_10", "-", saveItem });
    EXPECT_EQ (menuTexts(), expected);

    ASSERT_TRUE (folder.getChildFile ("alpha.preset").deleteFile());
    expected.removeString ("alpha");
    EXPECT_EQ (menuTexts(), expected);

    // Ids 1 ... 8 stay the factory presets'.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (menuIdOf (h.processor.factoryPresetNames[i]), i + 1);
}

TEST_F (UserPresets, ChoosingOneLoadsEveryValueItHoldsAsHostGestures)
{
    h.set ("intensity", 0.2f);
    h.set ("outputTrim", -7.0f);
    h.set ("sequencerLength", 8.0f);
    h.set ("step1", 1.0f);
    ASSERT_TRUE (manager.savePreset ("Mine").wasOk());

    // Moves all four away from what was saved, so that each has to be loaded for its check below
    // to pass.
    h.set ("intensity", 0.9f);
    h.set ("outputTrim", 3.0f);
    h.set ("sequencerLength", 32.0f);
    h.set ("step1", 0.0f);
    ASSERT_EQ (shownAfterTick (h), "Custom");

    // Attached after the setup, so the events below come from choosing the preset and not from
    // h.set.
    quorl::test::HostRecorder recorder (h.processor);
    chooser().chooseItem (menuIdOf ("Mine"));

    EXPECT_NEAR (h.get ("intensity"), 0.2f, 1.0e-6f);
    EXPECT_NEAR (h.get ("outputTrim"), -7.0f, 1.0e-5f);
    EXPECT_EQ (h.get ("sequencerLength"), 8.0f);
    EXPECT_EQ (h.get ("step1"), 1.0f);
    EXPECT_EQ (shownAfterTick (h), "Mine");

    // Every change the host sees lies inside a gesture on the same parameter.
    std::set<int> open;
    int changes = 0;
    for (const auto& event : recorder.events)
    {
        // `open` holds the parameters whose gesture is under way. Begin 3, change 3, end 3 passes;
        // a change to 3 before its begin or after its end finds the set without it and fails.
        if (event.kind == quorl::test::HostRecorder::begin)
            open.insert (event.index);
        else if (event.kind == quorl::test::HostRecorder::end)
            open.erase (event.index);
        else
            EXPECT_EQ (open.count (event.index), 1u) << "parameter " << event.index << " changed outside a gesture";
        changes += event.kind == quorl::test::HostRecorder::change ? 1 : 0;
    }
    // Four values differ from the preset's. More changes are allowed, as the preset holds other
    // parameters as well.
    EXPECT_GE (changes, 4);
    // A gesture that never ended would leave the host treating the parameter as still held.
    EXPECT_TRUE (open.empty());
}

TEST_F (UserPresets, OverwritingAsksFirst)
{
    h.set ("intensity", 0.2f);
    ASSERT_TRUE (manager.savePreset ("Keep").wasOk());
    h.set ("intensity", 0.8f);

    // Cancelling comes first because it must leave the file at 0.2, which is where the replacing
    // pass starts from.
    for (const auto replace : { false, true })
    {
        SCOPED_TRACE (replace ? "replace" : "cancel");
        chooser().chooseItem (PresetChooser::savePresetId);
        typeName ("Keep");
        EXPECT_TRUE (dialog().getNameNote().contains ("Replaces")) << dialog().getNameNote();
        h.click (dialog().confirmButton);

        // Confirming a name already in use leads to a question instead of a write, so the file
        // still has to hold 0.2 here.
        EXPECT_EQ (dialog().getTitle(), "REPLACE PRESET");
        EXPECT_NEAR (savedValue ("Keep", "intensity"), 0.2f, 1.0e-6f) << "written before the answer";

        h.click (replace ? dialog().confirmButton : dialog().cancelButton);
        EXPECT_EQ (chooser().getOpenDialog(), nullptr);
        EXPECT_NEAR (savedValue ("Keep", "intensity"), replace ? 0.8f : 0.2f, 1.0e-6f);
    }

    EXPECT_EQ (shownAfterTick (h), "Keep");
}

TEST_F (UserPresets, TheManagersFailuresAreReportedInTheDialog)
{
    // A folder with something in it in the file's place: the answer to "replace?" cannot be
    // carried out.
    ASSERT_TRUE (folder.getChildFile ("Blocked.preset").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Blocked.preset").getChildFile ("inside").replaceWithText ("x"));
    chooser().chooseItem (PresetChooser::savePresetId);
    typeName ("Blocked");
    h.click (dialog().confirmButton);
    // The first click meets the existing name and gets the question; this one answers it, and the
    // write fails. The dialog stays open to show the error.
    h.click (dialog().confirmButton);
    EXPECT_EQ (dialog().getError(), "Could not write preset file.");
    h.click (dialog().cancelButton);
    EXPECT_EQ (chooser().getOpenDialog(), nullptr);

    ASSERT_TRUE (folder.getChildFile ("Broken.preset").replaceWithText ("tone = 0.1"));
    // Set just before the failing load, to show that a file that can't be read changes no
    // parameter.
    h.set ("ghost", 0.3f);
    chooser().chooseItem (menuIdOf ("Broken"));
    EXPECT_EQ (dialog().getTitle(), "LOAD PRESET");
    EXPECT_EQ (dialog().getError(), "Preset file is not valid XML.");
    EXPECT_NEAR (h.get ("ghost"), 0.3f, 1.0e-6f);
    // With nothing left to confirm, the button just closes the message.
    h.click (dialog().confirmButton);
    EXPECT_EQ (chooser().getOpenDialog(), nullptr);
    EXPECT_EQ (shownAfterTick (h), "Custom");
}

TEST_F (UserPresets, DeletingAsksAndRemovesTheFile)
{
    h.set ("ghost", 0.61f);
    ASSERT_TRUE (manager.savePreset ("Gone").wasOk());
    // The menu offers deletion only while a user preset is shown, so it has to be chosen first.
    chooser().chooseItem (menuIdOf ("Gone"));
    ASSERT_EQ (chooser().getText(), "Gone");

    // Cancel first, so that the file is still there for the confirming pass.
    for (const auto confirm : { false, true })
    {
        SCOPED_TRACE (confirm ? "confirm" : "cancel");
        chooser().chooseItem (menuIdOf (deleteItem));
        EXPECT_EQ (dialog().getTitle(), "DELETE PRESET");
        h.click (confirm ? dialog().confirmButton : dialog().cancelButton);
        EXPECT_EQ (chooser().getOpenDialog(), nullptr);
        EXPECT_EQ (folder.getChildFile ("Gone.preset").existsAsFile(), ! confirm);
    }

    EXPECT_FALSE (menuTexts().contains ("Gone"));
    EXPECT_FALSE (menuTexts().contains (deleteItem));
    EXPECT_EQ (shownAfterTick (h), "Custom");
}

TEST_F (UserPresets, TheDialogIsDrawnOverTheDimmedEditor)
{
    const auto before = h.render();
    chooser().chooseItem (PresetChooser::savePresetId);
    // Covering the whole editor puts the dialog between the pointer and the controls behind it.
    EXPECT_EQ (dialog().getBounds(), h.editor->getLocalBounds());
    // Over every control; only the tooltip window stays above it.
    for (auto i = h.editor->getIndexOfChildComponent (&dialog()) + 1; i < h.editor->getNumChildComponents(); ++i)
        EXPECT_NE (dynamic_cast<juce::TooltipWindow*> (h.editor->getChildComponent (i)), nullptr);

    const auto after = h.render();
    const juce::Colour panel { 0xFF0A0A0D }, accentHot { 0xFFFF7332 };
    // The second row of the panel's top-left corner bracket, which is 1.5 px thick, so half covered;
    // and the editor's own panel outside the dialog's, dimmed.
    const auto bracket = after.getPixelAt (326, 203);
    // Half coverage times the stroke's own alpha, 0x66 / 255 = 0.4, gives 0.2. Over the panel's
    // red of 10 the accent's 255 comes to 10 + 0.2 * 245 = 59; the tolerance of 2 takes up
    // rounding.
    const auto expected = panel.overlaidWith (accentHot.withAlpha (0.5f * 0x66 / 255.0f));
    EXPECT_NEAR (bracket.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (bracket.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (bracket.getBlue(), expected.getBlue(), 2);
    EXPECT_LT (after.getPixelAt (200, 560).getBrightness(), before.getPixelAt (200, 560).getBrightness());

    // Closing the editor with the dialog open leaves nothing behind.
    h.editor.reset();
}

TEST_F (UserPresets, DeletingRemovesTheFileShownOrNothing)
{
    // Both files answer to the name "My Preset": this one by its literal file name, the other
    // because the manager saves that name with an underscore. Deleting has to go by the file that
    // was shown, not by looking the name up again.
    const auto byHand = folder.getChildFile ("My Preset.preset");
    const auto saved = folder.getChildFile ("My_Preset.preset");
    const juce::String handMade { "<PARAMETERS><PARAM id=\"ghost\" value=\"0.37\"/></PARAMETERS>" };

    // whileAsking runs between the question and its confirmation. An empty `error` means the
    // dialog must close; otherwise it stays open with that text.
    struct Situation
    {
        const char* what;
        std::function<void (UserPresets&)> whileAsking;
        const char* error;
        bool byHandRemains;
    };
    // A single added space is enough for the file to count as changed. In the last row the file is
    // gone because the row itself removed it, so byHandRemains is false despite the error.
    const Situation situations[] {
        { "nothing changes", [] (UserPresets&) {}, "", false },
        // Another instance saves under the shown name: the name now leads to its new file.
        { "the name now loads another file", [] (UserPresets& f) { ASSERT_TRUE (f.manager.savePreset ("My Preset").wasOk()); },
          "", false },
        { "the file was rewritten", [&] (UserPresets&) { ASSERT_TRUE (byHand.replaceWithText (handMade + " ")); },
          "Preset file has changed since it was shown.", true },
        { "the file was removed", [&] (UserPresets&) { ASSERT_TRUE (byHand.deleteFile()); }, "Preset file does not exist.", false },
    };

    for (const auto& s : situations)
    {
        SCOPED_TRACE (s.what);
        // The pass before may have left either file behind; each starts with the handmade one
        // alone.
        saved.deleteFile();
        ASSERT_TRUE (byHand.replaceWithText (handMade));
        chooser().chooseItem (menuIdOf ("My Preset"));
        ASSERT_EQ (chooser().getText(), "My Preset");

        chooser().chooseItem (PresetChooser::deletePresetId);
        ASSERT_EQ (dialog().getTitle(), "DELETE PRESET");
        s.whileAsking (*this);
        // Taken after whileAsking, which may just have created this file. Confirming must leave it
        // as it is at this point.
        const auto savedBefore = saved.existsAsFile();
        h.click (dialog().confirmButton);

        EXPECT_EQ (byHand.existsAsFile(), s.byHandRemains);
        EXPECT_EQ (saved.existsAsFile(), savedBefore) << "another file than the one shown";
        if (juce::String (s.error).isEmpty())
            EXPECT_EQ (chooser().getOpenDialog(), nullptr);
        else
            EXPECT_EQ (dialog().getError(), s.error);
        // A refused deletion leaves the dialog open; it has to go before the next pass can choose
        // from the menu.
        if (auto* d = chooser().getOpenDialog())
            h.click (d->cancelButton);
    }
}

TEST_F (UserPresets, TheBoxFollowsTheFolder)
{
    h.set ("ghost", 0.61f);
    ASSERT_TRUE (manager.savePreset ("Gone").wasOk());
    chooser().chooseItem (menuIdOf ("Gone"));
    ASSERT_EQ (shownAfterTick (h), "Gone");

    // Removed by another instance or a file manager: the next tick shows it is gone...
    ASSERT_TRUE (folder.getChildFile ("Gone.preset").deleteFile());
    EXPECT_EQ (shownAfterTick (h), "Custom");
    EXPECT_FALSE (menuTexts().contains (deleteItem));

    // ... and so does the menu, opened before any tick.
    ASSERT_TRUE (manager.savePreset ("Gone").wasOk());
    chooser().chooseItem (menuIdOf ("Gone"));
    ASSERT_TRUE (folder.getChildFile ("Gone.preset").deleteFile());
    // No tick has run since the file went, so building the menu has to notice it, and the text
    // checked next is corrected by the same step.
    EXPECT_FALSE (menuTexts().contains (deleteItem));
    EXPECT_EQ (chooser().getText(), "Custom");
}

TEST_F (UserPresets, NoTwoMenuItemsShareAnIdHoweverManyPresets)
{
    // Ids counted up from the first user id for 8001 presets reach 8000 beyond it, so a fixed id
    // within that distance would be given out twice unless it is kept clear.
    for (int i = 0; i < 8001; ++i)
        ASSERT_TRUE (folder.getChildFile ("p" + juce::String (i) + ".preset").replaceWithText ("<PARAMETERS/>"));

    std::set<int> ids;
    int items = 0;
    const auto menu = chooser().createMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
        {
            ids.insert (it.getItem().itemID);
            ++items;
        }
    // Eight factory presets, the user presets and the save entry. Separators are left out, as they
    // share one id.
    EXPECT_EQ (items, 8 + 8001 + 1);
    EXPECT_EQ (static_cast<int> (ids.size()), items);

    // The count alone doesn't show that an id leads to the right action: the save entry must still
    // open its dialog and not load a preset.
    chooser().chooseItem (menuIdOf (saveItem));
    EXPECT_EQ (dialog().getTitle(), "SAVE PRESET");
}

TEST_F (UserPresets, TheDialogKeepsTheKeyboardWhileItAsks)
{
    quorl::test::showOnScreen (*h.editor);
    h.set ("intensity", 0.9f);
    auto* peer = h.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // Enters through the window as the system's key events do, so the focused component decides
    // where a key goes.
    const auto press = [peer] (int key, juce::ModifierKeys modifiers = {})
    {
        peer->handleKeyPress (juce::KeyPress (key, modifiers, 0));
        deliverPendingMessages();
    };
    const auto focusIsInDialog = [this]
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && dialog().isParentOf (focused);
    };

    // firstUserPresetId only marks the second pass and is never chosen itself; that pass looks up
    // the id of "Kept" and opens the delete dialog.
    for (const auto itemId : { PresetChooser::savePresetId, PresetChooser::firstUserPresetId })
    {
        SCOPED_TRACE (itemId == PresetChooser::savePresetId ? "save" : "delete");
        if (itemId != PresetChooser::savePresetId)
        {
            ASSERT_TRUE (manager.savePreset ("Kept").wasOk());
            chooser().chooseItem (menuIdOf ("Kept"));
            chooser().chooseItem (PresetChooser::deletePresetId);
        }
        else
        {
            chooser().chooseItem (itemId);
        }
        deliverPendingMessages();
        ASSERT_TRUE (focusIsInDialog());

        for (int i = 0; i < 6; ++i)
        {
            // Even passes go forwards and odd ones backwards, so focus gets a chance to leave in
            // either direction.
            press (juce::KeyPress::tabKey, i % 2 == 0 ? juce::ModifierKeys() : juce::ModifierKeys::shiftModifier);
            EXPECT_TRUE (focusIsInDialog()) << "after Tab " << i;
        }

        // Focus put behind it by other means comes back before a key can reach a control there.
        chooser().grabKeyboardFocus();
        deliverPendingMessages();
        EXPECT_TRUE (focusIsInDialog());
        // On a focused box, Down selects the next item. No factory preset has an intensity of 0.9,
        // so one applied behind the dialog would show in the value.
        press (juce::KeyPress::downKey);
        EXPECT_NEAR (h.get ("intensity"), 0.9f, 1.0e-6f) << "a factory preset was applied behind the dialog";

        press (juce::KeyPress::escapeKey);
        EXPECT_EQ (chooser().getOpenDialog(), nullptr);
    }
}
