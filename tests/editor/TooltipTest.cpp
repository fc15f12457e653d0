#include "EditorHarness.h"
#include "OnScreen.h"
#include "editor/Theme.h"

using quorl::test::EditorHarness;

TEST (EditorTooltip, HoveringAControlShowsItsTooltipDrawnInTheEditorsStyle)
{
    EditorHarness h;
    auto& editor = h.open();
    quorl::test::showOnScreen (editor);

    // The pointer comes to rest over the oversampling button. (Far from where the preset menu opens,
    // which another test may show.)
    auto& mode = h.button ("mode");
    auto* tooltip = quorl::test::hoverForTooltip (editor, mode);
    ASSERT_NE (tooltip, nullptr);

    // 28 px high and as wide as the text in the 13 px medium face plus 14 px on either side. The
    // pointer rests in the editor's upper right quarter, so the tip opens towards the middle: its
    // right edge 12 px left of the pointer, its top 14 px below it.
    const auto pointer = mode.getBounds().getCentre();
    ASSERT_GT (pointer.x, editor.getWidth() / 2);
    ASSERT_LT (pointer.y, editor.getHeight() / 2);
    const auto width = juce::roundToInt (juce::GlyphArrangement::getStringWidth (quorl::editor::makeUiFont (13.0f, "Medium"), "Oversampling")) + 28;
    EXPECT_EQ (tooltip->getBounds(), juce::Rectangle<int> (pointer.x - 12 - width, pointer.y + 14, width, 28));
    EXPECT_EQ (&tooltip->getLookAndFeel(), &editor.getLookAndFeel());

    // A floating panel: the panel colour, and the second column of its 1.5 px corner bracket.
    const auto image = tooltip->createComponentSnapshot (tooltip->getLocalBounds());
    const juce::Colour panel { 0xFF0A0A0D }, accentHot { 0xFFFF7332 };
    EXPECT_EQ (image.getPixelAt (tooltip->getWidth() / 2, 3), panel);
    const auto bracket = image.getPixelAt (1, 3);
    const auto expected = panel.overlaidWith (accentHot.withAlpha (0.5f * 0x66 / 255.0f));
    EXPECT_NEAR (bracket.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (bracket.getGreen(), expected.getGreen(), 2);
}
