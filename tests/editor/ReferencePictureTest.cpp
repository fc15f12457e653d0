// Every pixel of the editor is our own drawing: a few states, each against a committed picture.
// scripts/redraw-reference-pictures.sh redraws them after a deliberate change.
#include "EditorHarness.h"
#include "OnScreen.h"
#include "ReferencePicture.h"
#include "ParameterLayout.h"
#include "editor/PresetChooser.h"
#include "../support/ScopedHome.h"

using quorl::editor::PresetChooser;
using quorl::test::EditorHarness;
using quorl::test::matchesReferencePicture;

namespace
{
/** An editor, its user presets in a scratch folder of their own. Only the menu, the dialog's focused
    field and the tooltip need it on screen, where the pointer could light up what it rests on. */
struct EditorPictures : testing::Test
{
    quorl::test::ScopedHome home; // first: the processor makes its preset folder under it
    EditorHarness h;

    void SetUp() override
    {
        // The pictures were drawn with the face the bootstrap installs; another face draws every label differently.
        ASSERT_EQ (juce::Font (juce::FontOptions (12.0f)).getTypefacePtr()->getName(), "DejaVu Sans")
            << "scripts/bootstrap.sh installs the fonts the pictures were drawn with";
        h.open();
    }

    PresetChooser& chooser() { return h.child<PresetChooser> (""); }

    void showWithThePointerAway()
    {
        quorl::test::showOnScreen (*h.editor);
        juce::Desktop::setMousePosition ({ 1200, 1000 }); // beyond the editor and the menu
    }
};
} // namespace

TEST_F (EditorPictures, Defaults)
{
    EXPECT_TRUE (matchesReferencePicture (h.render(), "defaults"));
}

TEST_F (EditorPictures, FactoryPresetWithAThirtyTwoStepPattern)
{
    chooser().chooseItem (6); // Deep Cauldron
    h.set ("sequencerEnabled", 1.0f);
    h.set ("sequencerLength", 32.0f);
    for (int step = 0; step < 32; ++step)
        h.set (quorl::stepParameterId (step), (step % 3 == 0 || step % 8 == 5) ? 1.0f : 0.0f);
    h.editor->timerCallback();
    EXPECT_TRUE (matchesReferencePicture (h.render(), "preset-and-pattern"));
}

TEST_F (EditorPictures, MenuWithUserPresets)
{
    for (const auto& [name, intensity] : { std::pair { "Night Bus", 0.7f }, std::pair { "amber 2", 0.2f } })
    {
        h.set ("intensity", intensity);
        ASSERT_TRUE (h.processor.presetManager->savePreset (name).wasOk());
    }
    chooser().chooseItem (3); // Tape Kiss, ticked in the menu
    showWithThePointerAway();
    chooser().showPopup(); // the box opens its menu as the framework's does, a message later
    quorl::test::deliverPendingMessages();
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (matchesReferencePicture (menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f), "preset-menu"));
    menu->exitModalState (0);
}

TEST_F (EditorPictures, SaveDialog)
{
    showWithThePointerAway();
    chooser().chooseItem (PresetChooser::savePresetId);
    ASSERT_NE (chooser().getOpenDialog(), nullptr);
    EXPECT_TRUE (matchesReferencePicture (h.render(), "save-dialog"));
}

TEST_F (EditorPictures, Tooltip)
{
    quorl::test::showOnScreen (*h.editor);
    ASSERT_NE (quorl::test::hoverForTooltip (*h.editor, h.button ("dice")), nullptr);
    // Whether the window got the display's keyboard focus (and so a control its ring) depends on
    // what other programs on the display did last; the picture is of the pointer's tooltip.
    juce::Component::unfocusAllComponents();
    EXPECT_TRUE (matchesReferencePicture (h.render(), "tooltip"));
}
