/*
 * Builds the fonts, panels, engraved lettering and paths that give the editor its look. The
 * functions keep no state of their own: each works from its arguments and the colour constants of
 * the header. The larger pieces are made of the smaller ones, so a change to the display font or
 * the corner brackets also shows in the wordmark or the floating panels.
 */
#include "Theme.h"

#include <utility>

namespace quorl::editor
{
namespace
{
    void drawEtchedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
    {
        g.setFont (makeDisplayFont (27.0f).withExtraKerningFactor (0.06f));

        // Highlight above and shadow below, then the face over both: an engraved edge.
        const std::pair<juce::Colour, int> passes[] { { etchedHighlight, -1 }, { etchedShadow, 1 }, { etchedTextColour, 0 } };
        for (const auto& [colour, offset] : passes)
        {
            g.setColour (colour);
            g.drawFittedText (text, area.translated (0, offset), juce::Justification::centredLeft, 1, 0.0f);
        }
    }
} // namespace

// A null style is accepted and replaced before the string is built.
juce::Font makeUiFont (float height, const char* style)
{
    return juce::Font (juce::FontOptions (height, juce::Font::plain)
                           .withStyle (juce::String (style != nullptr ? style : "")));
}

juce::Font makeDisplayFont (float height)
{
    return makeUiFont (height, "Bold");
}

// Two bars per corner. The right and bottom ones start a length or a stroke back from the edge so
// that they stay inside: with x 0, width 100 and length 8, the top right bars cover 92 to 100 and
// 98.5 to 100.
void drawCornerBrackets (juce::Graphics& g, juce::Rectangle<float> area, float length, juce::Colour colour)
{
    constexpr float stroke = 1.5f;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (x, y, length, stroke));
    g.fillRect (juce::Rectangle<float> (x, y, stroke, length));
    g.fillRect (juce::Rectangle<float> (x + w - length, y, length, stroke));
    g.fillRect (juce::Rectangle<float> (x + w - stroke, y, stroke, length));
    g.fillRect (juce::Rectangle<float> (x, y + h - stroke, length, stroke));
    g.fillRect (juce::Rectangle<float> (x, y + h - length, stroke, length));
    g.fillRect (juce::Rectangle<float> (x + w - length, y + h - stroke, length, stroke));
    g.fillRect (juce::Rectangle<float> (x + w - stroke, y + h - length, stroke, length));
}

void drawFloatingPanel (juce::Graphics& g, juce::Rectangle<float> area, float bracketLength)
{
    g.setColour (panelColour);
    g.fillRect (area);
    g.setColour (juce::Colour (0x10FFFFFF));
    g.drawRect (area, 0.8f);
    // Drawn last, over the fill and the edge. The uint8 type selects the 0 to 255 overload of
    // withAlpha; 0x66 is 40 per cent.
    drawCornerBrackets (g, area, bracketLength, accentHot.withAlpha (juce::uint8 { 0x66 }));
}

void drawEtchedWordmark (juce::Graphics& g, juce::Rectangle<float> area)
{
    // removeFromTop also shrinks the area, which is the lower half from here on. At a height of 60
    // the first line gets 0 to 30 and the second, moved up by 2, gets 28 to 58.
    const auto top = area.removeFromTop (area.getHeight() * 0.5f);
    drawEtchedLine (g, "QUORL", top.getSmallestIntegerContainer());
    drawEtchedLine (g, "OMBREL", area.getSmallestIntegerContainer().translated (0, -2));
}

void strokeRounded (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Path centredArc (float cx, float cy, float radiusX, float radiusY, float from, float to)
{
    juce::Path path;
    // The final true starts a new sub-path at the first angle.
    path.addCentredArc (cx, cy, radiusX, radiusY, 0.0f, from, to, true);
    return path;
}
} // namespace quorl::editor
