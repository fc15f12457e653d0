#include "EditorHarness.h"
#include "OnScreen.h"

#include <functional>

using quorl::test::deliverPendingMessages;
using quorl::test::EditorHarness;
using quorl::editor::PresetChooser;

namespace
{
struct Sound
{
    const char* name;
    float intensity, tone, ghost, incantation, outputTrim, oversampling;
};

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

void setSound (EditorHarness& h, const Sound& sound)
{
    h.set ("intensity", sound.intensity);
    h.set ("tone", sound.tone);
    h.set ("ghost", sound.ghost);
    h.set ("incantation", sound.incantation);
    h.set ("outputTrim", sound.outputTrim);
    h.set ("oversamplingMode", sound.oversampling);
}

PresetChooser& chooserOf (EditorHarness& h)
{
    return h.child<PresetChooser> ("");
}

/** What the box shows once the editor has had a tick to notice parameter changes. */
juce::String shownAfterTick (EditorHarness& h)
{
    h.editor->timerCallback();
    return chooserOf (h).getText();
}

juce::StringArray tickedItems (const PresetChooser& chooser)
{
    juce::StringArray ticked;
    const auto menu = chooser.createMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    return ticked;
}

/** A host's state block holding the given sound. */
juce::MemoryBlock stateWith (const Sound& sound)
{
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

    struct Situation
    {
        const char* what;
        std::function<void (EditorHarness&)> beforeOpening;
        std::function<void (EditorHarness&)> afterOpening;
        const char* shown;
    };

    std::vector<Situation> situations {
        { "fresh editor at the defaults", [] (EditorHarness&) {}, [] (EditorHarness&) {}, "Custom" },
        { "Tape Kiss chosen, then the intensity knob moved", [] (EditorHarness&) {},
          [] (EditorHarness& h)
          {
              chooserOf (h).chooseItem (3);
              h.child<juce::Slider> ("intensity").setValue (0.7, juce::sendNotificationSync);
          },
          "Custom" },
        { "the knob moved back to Tape Kiss's value", [] (EditorHarness&) {},
          [] (EditorHarness& h)
          {
              chooserOf (h).chooseItem (3);
              h.set ("intensity", 0.7f);
              shownAfterTick (h);
              h.set ("intensity", 0.58f);
          },
          "Tape Kiss" },
        { "Tape Kiss within a host's round trip", [&] (EditorHarness& h) { setSound (h, tapeKiss); },
          [] (EditorHarness& h) { h.set ("outputTrim", -2.0f + 30.0f * 0.5e-4f); }, "Tape Kiss" },
        { "Tape Kiss just beyond a host's round trip", [&] (EditorHarness& h) { setSound (h, tapeKiss); },
          [] (EditorHarness& h) { h.set ("outputTrim", -2.0f + 30.0f * 3.0e-4f); }, "Custom" },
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
              const auto block = stateWith (spellFire);
              h.processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
          },
          "Spell Fire" },
        { "Tape Kiss shown, then the host restores other values", [&] (EditorHarness& h) { setSound (h, tapeKiss); },
          [&] (EditorHarness& h)
          {
              auto sound = spellFire;
              sound.ghost = 0.5f;
              const auto block = stateWith (sound);
              h.processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
          },
          "Custom" },
    };

    for (const auto& sound : factorySounds)
        situations.push_back ({ "fresh editor at a factory preset's values", [&] (EditorHarness& h) { setSound (h, sound); },
                                [] (EditorHarness&) {}, sound.name });

    for (const auto& s : situations)
    {
        SCOPED_TRACE (juce::String (s.what) + " -> " + s.shown);
        EditorHarness h;
        s.beforeOpening (h);
        h.open();
        s.afterOpening (h);

        EXPECT_EQ (shownAfterTick (h), s.shown);
        auto& chooser = chooserOf (h);
        if (juce::String (s.shown) == "Custom")
        {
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
        const auto image = chooser.createComponentSnapshot (chooser.getLocalBounds().withTrimmedLeft (18).withTrimmedRight (40));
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
    setSound (preset, factorySounds[0]);
    preset.open();
    ASSERT_EQ (chooserOf (preset).getText(), "Gentle Ember");

    EXPECT_NEAR (brightestInk (custom), brightestInk (preset), 0.02f);
    EXPECT_NEAR (brightestInk (custom), juce::Colour (0xFFDEDAD2).getPerceivedBrightness(), 0.05f);
}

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
    h.set ("intensity", 0.9f);
    ASSERT_EQ (chooser.getText(), "Tape Kiss");
    chooser.showPopup();
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    deliverPendingMessages();

    EXPECT_NEAR (h.get ("intensity"), 0.58f, 1.0e-5f);
    EXPECT_EQ (shownAfterTick (h), "Tape Kiss");
    EXPECT_FALSE (chooser.isPopupActive());
}
