/*
 * Paints a message box from back to front: outline, fill, a warning sign for warnings, then the
 * text. The text moves right whenever the box has an icon type, so that it starts beside the sign
 * and not on it.
 */
#include "MessageLookAndFeel.h"

namespace quorl::standalone
{
namespace
{
    // The framework sets the text this far from the box's left edge when the box has an icon, and
    // this far from its top.
    constexpr int textLeftWithIcon = 80;
    // Also the sign's top, so sign and text area start level.
    constexpr int textTop = 30;

    void drawWarningSign (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour sign, juce::Colour mark)
    {
        juce::Path triangle;
        triangle.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        g.setColour (sign);
        g.fillPath (triangle);

        // For the 48 by 42 sign the stroke is 5.76 wide. The bar runs from 30 % to 68 % of the
        // height, and the dot starts 1.8 strokes above the base, which leaves a gap between them.
        const auto stroke = area.getWidth() * 0.12f;
        g.setColour (mark);
        g.fillRoundedRectangle (area.getCentreX() - stroke / 2.0f, area.getY() + area.getHeight() * 0.3f, stroke,
                                area.getHeight() * 0.38f, stroke / 2.0f);
        g.fillEllipse (area.getCentreX() - stroke / 2.0f, area.getBottom() - stroke * 1.8f, stroke, stroke);
    }
} // namespace

void MessageLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                       juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds();
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The line is centred on the window's edge, so only its inner pixel shows; the fill that
    // follows is inset by one pixel to keep it visible.
    g.drawRoundedRectangle (bounds.toFloat(), 4.0f, 2.0f);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.reduced (1).toFloat(), 4.0f);

    const auto hasIcon = alert.getAlertType() != juce::MessageBoxIconType::NoIcon;
    // The sign spans x from 18 to 66, 14 short of the text at 80.
    if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        drawWarningSign (g, juce::Rectangle<float> (18.0f, static_cast<float> (textTop), 48.0f, 42.0f),
                         juce::Colour (0xffd9472b), alert.findColour (juce::AlertWindow::backgroundColourId));

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    const auto left = hasIcon ? textLeftWithIcon : 0;
    textLayout.draw (g, juce::Rectangle<int> (left, textTop, bounds.getWidth() - left,
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20)
                            .toFloat());
}
} // namespace quorl::standalone
