#include "EditorHarness.h"
#include "OnScreen.h"

using quorl::test::EditorHarness;

TEST (EditorTooltip, HoveringAControlShowsItsTooltipDrawnInTheEditorsStyle)
{
    EditorHarness h;
    auto& editor = h.open();
    quorl::test::showOnScreen (editor);

    juce::TooltipWindow* tooltip = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* window = dynamic_cast<juce::TooltipWindow*> (child))
            tooltip = window;
    ASSERT_NE (tooltip, nullptr);
    ASSERT_FALSE (tooltip->isVisible());

    // The pointer comes to rest over the oversampling button, reported to the window as the
    // display reports it. (Far from where the preset menu opens, which another test may show.)
    const auto pointer = h.button ("mode").getScreenBounds().getCentre();
    juce::Desktop::setMousePosition (pointer);
    editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        editor.getLocalPoint (nullptr, pointer).toFloat(), juce::ModifierKeys(),
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());

    // The tip appears after the pointer rests for a moment.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! tooltip->isVisible() && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (10);
        quorl::test::deliverPendingMessages();
    }
    ASSERT_TRUE (tooltip->isVisible());

    // Sized by the look-and-feel for the button's text, beside the pointer, inside the editor.
    EXPECT_EQ (tooltip->getBounds(), editor.getLookAndFeel().getTooltipBounds ("Oversampling", editor.getLocalPoint (nullptr, pointer),
                                                                             editor.getLocalBounds()));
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
