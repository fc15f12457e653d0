/*
 * Draws the plug-in's window with a custom look and ties its controls to the processor's parameter
 * tree. A change travels from a knob or toggle through its attachment to the parameter; the
 * oversampling mode and the step count have no visible slider, so a button advances a hidden
 * slider that carries the attachment. Randomizing writes parameters directly, and the attachments
 * bring the controls along. The look picks its drawing by component name, so the names given in
 * the constructor and tested in the look must agree. A timer smooths the published levels for
 * paint().
 */
#include "PluginEditor.h"

#include "presets/FactoryPresetSound.h"

#include <cmath>
#include <utility>

namespace
{
//==============================================================================
// Theme: a dark instrument panel with warm ink and one hot orange accent.
const juce::Colour shellColour { 0xFF000000 };
const juce::Colour panelColour { 0xFF0A0A0D };
const juce::Colour inkColour { 0xFFDEDAD2 };
const juce::Colour inkMuted { 0xFF585D6A };
const juce::Colour accentHot { 0xFFFF7332 };
const juce::Colour accentRose { 0xFFDB6075 };
const juce::Colour accentSky { 0xFF53B2D5 };
const juce::Colour displayColour { 0xFF060608 };
const juce::Colour displayBorder { 0xFF2A2C34 };
const juce::Colour stepOffColour { 0xFF23252C };
const juce::Colour etchedTextColour { 0xFF82848C };
// Colours are written as alpha, red, green, blue: the highlight's 0x14 is about 8 % opacity and
// the shadow's 0xA0 about 63 %, so both let the panel show through.
const juce::Colour etchedHighlight { 0x14FFFFFF };
const juce::Colour etchedShadow { 0xA0000000 };

juce::Font makeUiFont (float height, const char* style)
{
    return juce::Font (juce::FontOptions (height, juce::Font::plain)
                           .withStyle (juce::String (style != nullptr ? style : "")));
}

juce::Font makeDisplayFont (float height)
{
    return makeUiFont (height, "Bold");
}

// Builds each corner from two filled bars that lie inside the area, so the brackets add nothing
// outside the rectangle a caller repaints. That needs an area at least as wide and as high as
// length.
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

void drawEtchedWordmark (juce::Graphics& g, juce::Rectangle<float> area)
{
    // removeFromTop() also shrinks area, so after this line area is the lower half: a 70 px label
    // gives two lines of 35 px.
    const auto top = area.removeFromTop (area.getHeight() * 0.5f);
    drawEtchedLine (g, "QUORL", top.getSmallestIntegerContainer());
    drawEtchedLine (g, "OMBREL", area.getSmallestIntegerContainer().translated (0, -2));
}

//==============================================================================
constexpr float stepArcStart = 3.577925f; // 205 degrees
constexpr float stepArcSweep = 2.268928f; // 130 degrees
constexpr float guideArcEnd = 5.846853f;  // 335 degrees
// Equals the guide arc's radius for the 220 px intensity knob: (220 + 48) / 2 = 134. Resizing the
// knob changes that arc's radius but not this one.
constexpr float stepArcRadius = 134.0f;
constexpr int meterSegments = 18;

const juce::String oversamplingTexts[] { "2X", "4X", "8X" };

int nextStepCount (int current)
{
    switch (current)
    {
        case 4:  return 8;
        case 8:  return 16;
        case 16: return 32;
        case 32: return 4;
        // The slider accepts counts outside this cycle, such as 12; the first click then goes to
        // 16 and the next to 32.
        default: return 16;
    }
}

// Each write is its own gesture, so a host records every change separately.
void writeAsGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

void configureKnob (juce::Slider& knob, const juce::String& name, double minimum, std::function<void()> onChange)
{
    // The look reads this name to pick the accent, tick count and pointer width; a name that
    // drawRotarySlider() does not test for gets the sky accent and the smaller style.
    knob.setName (name);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (minimum, 1.0, 0.001);
    knob.onValueChange = std::move (onChange);
}

void configureLabel (juce::Label& label, const juce::String& text, juce::Colour colour, const juce::Font& font)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
    label.setFont (font);
}

void configureReadout (juce::Label& label, juce::Colour colour, const juce::Font& font)
{
    configureLabel (label, {}, colour, font);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
}

void configureToggle (juce::TextButton& button, const juce::String& name, const juce::String& tooltip)
{
    button.setName (name);
    button.setButtonText ({});
    button.setClickingTogglesState (true);
    button.setTooltip (tooltip);
}

void configureAction (juce::TextButton& button, const juce::String& name, const juce::String& tooltip,
                      std::function<void()> onClick)
{
    button.setName (name);
    button.setTooltip (tooltip);
    button.onClick = std::move (onClick);
}

juce::String readoutText (const juce::Slider& slider)
{
    // Shows hundredths as whole numbers: 0.374 reads 37 and -0.5 reads -50.
    return juce::String (juce::roundToInt (slider.getValue() * 100.0));
}

// Every stroked path of the look has curved joints and rounded ends.
void strokeRounded (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Path centredArc (float cx, float cy, float radiusX, float radiusY, float from, float to)
{
    juce::Path path;
    // The final true begins a new sub-path at the arc's start; without it a line would first run
    // to the arc from the path's origin.
    path.addCentredArc (cx, cy, radiusX, radiusY, 0.0f, from, to, true);
    return path;
}

juce::Point<float> onClockCircle (float cx, float cy, float radius, float angle)
{
    // Matches the angles of addCentredArc(), 0 at 12 o'clock and growing clockwise, so pointer and
    // ticks line up with the value arc: 0 gives (cx, cy - radius) and pi / 2 gives (cx + radius,
    // cy).
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

float headerRight (float editorWidth)
{
    // The panel is inset 18 px a side and the header another 10 px: a 1080 px editor gives a 1044
    // px panel and a header from 28 to 1052. The jmax calls keep the end from falling left of 28
    // in a tiny window.
    const auto panelWidth = juce::jmax (editorWidth - 36.0f, 0.0f);
    return 28.0f + juce::jmax (panelWidth - 20.0f, 0.0f);
}

// Centred on the tone knob's height, 24 px inside the header's right end.
juce::Rectangle<float> meterWell (float editorWidth, juce::Rectangle<int> toneKnob)
{
    const auto tone = toneKnob.toFloat();
    // In the 1080 px layout this is x 1000 and y 300 + 74 - 105 = 269. paint() and timerCallback()
    // both use this function, so the area invalidated is the area the meter is drawn in.
    return { headerRight (editorWidth) - 52.0f, tone.getY() + tone.getHeight() * 0.5f - 105.0f, 28.0f, 210.0f };
}

// Down the left side of the intensity knob, 24 px out from its edge.
juce::Path guideArc (juce::Rectangle<int> intensityKnob)
{
    const auto knob = intensityKnob.toFloat();
    const auto rx = juce::jmax (knob.getWidth() + 48.0f, 0.0f) / 2.0f;
    const auto ry = juce::jmax (knob.getHeight() + 48.0f, 0.0f) / 2.0f;
    return centredArc (knob.getX() - 24.0f + rx, knob.getY() - 24.0f + ry, rx, ry, stepArcStart, guideArcEnd);
}

// The meter and the glow depend on the displayed levels only through these two, which lets the
// timer repaint just what a tick changes on screen.
int litMeterSegments (float level)
{
    // Segment n lights once the level reaches n / 18: 0.5 lights 9 and 0.05 lights none. The first
    // loop test caps the count at 18 for levels above 1.
    int lit = 0;
    while (lit < meterSegments && static_cast<float> (lit + 1) / static_cast<float> (meterSegments) <= level)
        ++lit;
    return lit;
}

juce::Colour guideGlowColour (float glowLevel)
{
    // For glow levels from 0 to 1 the alpha moves from 0.03 to 0.05. Stored in eight bits that is
    // a handful of distinct colours, so comparing two results tells whether a change in level
    // would show at all.
    return accentHot.withAlpha (0.03f + 0.02f * glowLevel);
}

juce::Colour bodyColour (const juce::Button& button, bool highlighted, bool down)
{
    auto colour = displayColour;
    if (highlighted)
        colour = colour.brighter (0.06f);
    if (down)
        colour = colour.darker (0.08f);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.4f);
    return colour;
}

juce::Colour glyphColour (const juce::Button& button)
{
    return button.getToggleState() ? accentHot : inkMuted.brighter (0.2f);
}

juce::Rectangle<float> insetOutline (float w, float h, float inset)
{
    // A stroke centred on the outline would be cut at the component's edge, so the inset leaves
    // room for it. The size stops at 0 for components too small to hold both insets.
    return { inset, inset, juce::jmax (w - 2.0f * inset, 0.0f), juce::jmax (h - 2.0f * inset, 0.0f) };
}

void drawDicePips (juce::Graphics& g, float w, float h)
{
    const auto W = juce::jmax (w - 20.0f, 0.0f), H = juce::jmax (h - 20.0f, 0.0f);
    // Positions are the pips' top-left corners: 7.8 plus half of the 4.4 diameter puts a centre at
    // 10. On the 30 px button W and H are 10, so the centres fall at 10, 15 and 20 on each axis.
    const juce::Point<float> corners[] { { 7.8f, 7.8f }, { W + 7.8f, 7.8f }, { W / 2.0f + 7.8f, H / 2.0f + 7.8f },
                                         { 7.8f, H + 7.8f }, { W + 7.8f, H + 7.8f } };
    g.setColour (inkColour);
    for (const auto corner : corners)
        g.fillEllipse (corner.x, corner.y, 4.4f, 4.4f);
}

void drawPowerGlyph (juce::Graphics& g, const juce::Button& button, float w, float h)
{
    const auto W = juce::jmax (w - 18.0f, 0.0f), H = juce::jmax (h - 18.0f, 0.0f);
    const auto cx = W / 2.0f + 9.0f, cy = H / 2.0f + 9.0f;

    g.setColour (glyphColour (button));
    // The angles are 40 and 320 degrees clockwise from the top, leaving an 80 degree gap for the
    // vertical stroke drawn next.
    strokeRounded (g, centredArc (cx, cy, 0.34f * W, 0.34f * H, 0.6981317f, 5.5850534f), 1.8f);
    g.drawLine (cx, 10.0f, cx, cy - 1.0f, 1.8f);
}

void drawStarGlyph (juce::Graphics& g, const juce::Button& button, float w, float h)
{
    const auto W = juce::jmax (w - 20.0f, 0.0f), H = juce::jmax (h - 20.0f, 0.0f);
    const auto cx = W / 2.0f + 10.0f, cy = H / 2.0f + 10.0f;
    const auto outer = 0.42f * W, inner = 0.45f * outer;

    juce::Path star;
    // Eight vertices alternate between the outer and the inner radius, starting with an outer one
    // at the right, which gives a four-pointed star. On the 40 px button outer is 8.4 and inner
    // 3.78.
    star.startNewSubPath (cx + outer, cy);
    for (int k = 1; k < 8; ++k)
    {
        const auto angle = static_cast<float> (k) * juce::MathConstants<float>::pi / 4.0f;
        const auto radius = k % 2 == 0 ? outer : inner;
        star.lineTo (cx + radius * std::cos (angle), cy + radius * std::sin (angle));
    }
    star.closeSubPath();

    g.setColour (glyphColour (button));
    g.fillPath (star);
}

void drawRoundButton (juce::Graphics& g, const juce::Button& button, juce::Colour body, bool focused)
{
    const auto w = static_cast<float> (button.getWidth()), h = static_cast<float> (button.getHeight());
    g.setColour (body);
    g.fillEllipse (0.0f, 0.0f, w, h);

    // Focus wins over the lit state, so a switched-on button that has the keyboard shows the sky
    // outline and its glyph alone tells that it is on.
    g.setColour (focused ? accentSky : button.getToggleState() ? accentHot.withAlpha (juce::uint8 { 0xF2 })
                                                               : juce::Colour (0x24FFFFFF));
    g.drawEllipse (insetOutline (w, h, 0.5f), focused ? 1.5f : 1.0f);
}

void drawRectangularButton (juce::Graphics& g, const juce::Button& button, juce::Colour body, bool focused)
{
    const auto w = static_cast<float> (button.getWidth()), h = static_cast<float> (button.getHeight());
    const auto lit = button.getClickingTogglesState() && button.getToggleState();

    g.setColour (body);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    g.setColour (focused ? accentSky : lit ? accentHot.withAlpha (juce::uint8 { 0xE6 }) : juce::Colour (0x1CFFFFFF));
    g.drawRoundedRectangle (insetOutline (w, h, 0.5f), 3.0f, focused ? 1.5f : 0.8f);

    if (lit)
        drawCornerBrackets (g, { w, h }, 5.0f, accentHot.withAlpha (juce::uint8 { 0xB2 }));
}

void drawStepButton (juce::Graphics& g, const juce::Button& button, bool highlighted, bool focused)
{
    const auto w = static_cast<float> (button.getWidth()), h = static_cast<float> (button.getHeight());
    const auto on = button.getToggleState();

    // The disabled case is tested first: with the sequencer off, a lit step stays orange at 35 %
    // of its opacity and hovering has no effect.
    auto fill = on ? accentHot : stepOffColour;
    if (! button.isEnabled())
        fill = fill.withMultipliedAlpha (0.35f);
    else if (highlighted && ! on)
        fill = fill.brighter (0.1f);

    // A 24 px button leaves a 17 px cell. The 3.5 px margin around it holds the focus frame, which
    // stays clear of the cell.
    const auto cell = insetOutline (w, h, 3.5f);
    g.setColour (fill);
    g.fillRect (cell);
    g.setColour (juce::Colours::white.withAlpha (on ? juce::uint8 { 0x38 } : juce::uint8 { 0x0F }));
    g.drawRect (cell, 0.8f);

    if (focused)
    {
        g.setColour (accentSky.withAlpha (juce::uint8 { 0xE6 }));
        g.drawRect (insetOutline (w, h, 1.5f), 1.2f);
    }
}
} // namespace

//==============================================================================
QuorlAudioEditor::QuorlOmbrelLookAndFeel::~QuorlOmbrelLookAndFeel() = default;

void QuorlAudioEditor::QuorlOmbrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                      const juce::Colour&, bool highlighted, bool down)
{
    // Names assigned in the editor's constructor are the key here. An unknown name gets the
    // rectangular style, so renaming a round or step button changes its shape without any error.
    const auto& name = button.getName();
    const auto focused = button.hasKeyboardFocus (true);

    if (name == "dice" || name == "power" || name == "star")
        drawRoundButton (g, button, bodyColour (button, highlighted, down), focused);
    else if (name.startsWith ("step"))
        drawStepButton (g, button, highlighted, focused);
    else
        drawRectangularButton (g, button, bodyColour (button, highlighted, down), focused);
}

void QuorlAudioEditor::QuorlOmbrelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& name = button.getName();
    const auto w = static_cast<float> (button.getWidth()), h = static_cast<float> (button.getHeight());

    if (name == "dice")
        return drawDicePips (g, w, h);
    if (name == "power")
        return drawPowerGlyph (g, button, w, h);
    if (name == "star")
        return drawStarGlyph (g, button, w, h);

    // The value buttons never light up: their text is a reading, not a state.
    const auto showsState = button.getToggleState() && name != "mode" && name != "length";
    auto colour = showsState ? accentHot : inkColour;
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.4f);

    g.setColour (colour);
    // With the heights set in resized(), the 36 px mode button takes the larger font and the 34 px
    // length button the smaller.
    g.setFont (button.getHeight() > 34 ? makeUiFont (15.0f, "Bold") : makeUiFont (13.0f, "Bold"));
    g.drawFittedText (button.getButtonText(),
                      { 10, 0, juce::jmax (button.getWidth() - 20, 0), juce::jmax (button.getHeight(), 0) },
                      juce::Justification::centred, 1, 0.0f);
}

void QuorlAudioEditor::QuorlOmbrelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto area = juce::Rectangle<int> (1, 1, juce::jmax (width - 2, 0), juce::jmax (height - 2, 0)).toFloat();
    g.setColour (panelColour);
    g.fillRect (area);
    g.setColour (juce::Colour (0x10FFFFFF));
    g.drawRect (area, 0.8f);
    drawCornerBrackets (g, area, 10.0f, accentHot.withAlpha (juce::uint8 { 0x66 }));
}

void QuorlAudioEditor::QuorlOmbrelLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                  bool isSeparator, bool isActive, bool isHighlighted,
                                                                  bool isTicked, bool hasSubMenu, const juce::String& text,
                                                                  const juce::String& shortcutKeyText,
                                                                  const juce::Drawable*, const juce::Colour* textColour)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        g.setColour (displayBorder.withAlpha (juce::uint8 { 0x4C }));
        if (x + 12 < x + w - 12)
            g.fillRect (juce::Rectangle<int> (x + 12, y + h / 2, w - 24, 1).toFloat());
        return;
    }

    const auto bandY = y + 2, bandH = juce::jmax (h - 4, 0);

    if (isActive && isHighlighted)
    {
        const juce::Rectangle<int> highlight (x + 6, bandY, juce::jmax (w - 12, 0), bandH);
        g.setColour (accentHot.withAlpha (juce::uint8 { 0x1F }));
        g.fillRect (highlight);
        g.setColour (accentHot.withAlpha (juce::uint8 { 0x73 }));
        g.drawRect (highlight.toFloat(), 0.8f);
    }

    auto colour = textColour != nullptr ? *textColour : inkColour;
    if (! isActive)
        colour = colour.withMultipliedAlpha (0.45f);
    g.setColour (colour);
    g.setFont (getPopupMenuFont());

    // left and available describe the strip still free for text. The tick takes its share from the
    // left, the arrow and the shortcut from the right, each capped by what remains so that
    // available never goes negative. A 200 px row starts with 168; tick, arrow and shortcut take
    // 22, 16 and 72 and leave 58.
    auto left = x + 16;
    auto available = juce::jmax (w - 32, 0);

    if (isTicked)
    {
        const auto tick = juce::jmin (available, 22);
        g.setColour (accentHot);
        g.fillRect (juce::Rectangle<int> (left + 6, y + 8, juce::jmax (tick - 12, 0), juce::jmax (bandH - 12, 0)).toFloat());
        left += tick;
        available -= tick;
        // The tick was filled in the accent, and the arrow and text below rely on the row's colour
        // being current. The shortcut block restores colour and font for the same reason.
        g.setColour (colour);
    }

    if (hasSubMenu)
    {
        const auto arrow = juce::jmin (available, 16);
        g.drawFittedText (">", { left + available - arrow, bandY, arrow, bandH }, juce::Justification::centred, 1);
        available -= arrow;
    }

    if (shortcutKeyText.isNotEmpty())
    {
        const auto shortcut = juce::jmin (available, 72);
        g.setColour (colour.withMultipliedAlpha (0.7f));
        g.setFont (makeUiFont (12.0f, "Medium"));
        g.drawFittedText (shortcutKeyText, { left + available - shortcut, bandY, shortcut, bandH },
                          juce::Justification::centredRight, 1);
        g.setColour (colour);
        g.setFont (getPopupMenuFont());
        available -= shortcut;
    }

    g.drawFittedText (text, { left, bandY, available, bandH }, juce::Justification::centredLeft, 1);
}

juce::Font QuorlAudioEditor::QuorlOmbrelLookAndFeel::getPopupMenuFont()
{
    return makeUiFont (15.0f, "Medium");
}

void QuorlAudioEditor::QuorlOmbrelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                                             int, int, int, int, juce::ComboBox& box)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);

    g.setColour (displayColour);
    g.fillRect (0.0f, 0.0f, w, h);

    g.setColour (box.hasKeyboardFocus (true) ? accentHot : juce::Colour (0x16FFFFFF));
    g.drawRect (insetOutline (w, h, 0.5f), 0.8f);

    g.setColour (accentHot.withAlpha (juce::uint8 { 0xD9 }));
    g.fillRect (0.0f, 0.0f, 5.0f, h);

    // The arrow sits in the last 28 px: in the 340 px box e is 312 and the tip lies at x 321, 4 px
    // below the middle.
    const auto e = static_cast<float> (width - 28), m = h / 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath (e + 3.0f, m - 3.0f);
    arrow.lineTo (e + 9.0f, m + 4.0f);
    arrow.lineTo (e + 15.0f, m - 3.0f);
    g.setColour (inkColour);
    strokeRounded (g, arrow, 1.8f);
}

juce::Font QuorlAudioEditor::QuorlOmbrelLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeUiFont (19.0f, "Bold");
}

void QuorlAudioEditor::QuorlOmbrelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (18, 0, box.getWidth() - 40, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, inkColour);
    label.setJustificationType (juce::Justification::centredLeft);
}

void QuorlAudioEditor::QuorlOmbrelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                 float sliderPos, float startAngle, float endAngle,
                                                                 juce::Slider& slider)
{
    const auto& name = slider.getName();
    const auto major = name == "intensity";
    const auto accent = major ? accentHot : name == "ghost" ? accentRose : accentSky;
    // sliderPos is a proportion from 0 to 1, so the angle is a straight blend of the two ends:
    // between 1 and 5 radians, 0.25 gives 2.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    const auto cx = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const auto cy = static_cast<float> (y) + static_cast<float> (height) * 0.5f;
    const auto radius = static_cast<float> (juce::jmin (width, height)) * 0.49f;

    g.setColour (shellColour);
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    g.setColour (juce::Colour (0x10FFFFFF));
    g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, 0.8f);

    // The scale runs round the whole dial, through the gap the pointer never reaches.
    const auto ticks = major ? 40 : 32;
    for (int i = 0; i < ticks; ++i)
    {
        const auto a = static_cast<float> (i) / static_cast<float> (ticks) * juce::MathConstants<float>::twoPi;
        // With 40 ticks every tenth is long and every fifth medium; with 32 it is every eighth and
        // every fourth. A long tick also passes the medium test, so the long case has to be asked
        // first. Both tick counts must stay multiples of 8 for even spacing.
        const auto isLong = i % (ticks / 4) == 0, isMedium = i % (ticks / 8) == 0;
        const auto inner = isLong ? 0.65f : isMedium ? 0.74f : 0.82f;
        g.setColour (juce::Colour (isLong ? 0x48DCDAD2u : isMedium ? 0x2ADCDAD2u : 0x12DCDAD2u));
        g.drawLine ({ onClockCircle (cx, cy, inner * radius, a), onClockCircle (cx, cy, 0.96f * radius, a) },
                    isLong ? 1.6f : 0.8f);
    }

    const auto arcRadius = 0.61f * radius;
    g.setColour (juce::Colour (0x0EFFFFFF));
    strokeRounded (g, centredArc (cx, cy, arcRadius, arcRadius, startAngle, endAngle), 2.5f);

    // The same arc is stroked twice: a solid 2.5 px line, then an 8 px pass at 0x1F alpha, about
    // 12 %, that reads as a glow around it.
    const auto valueArc = centredArc (cx, cy, arcRadius, arcRadius, startAngle, angle);
    g.setColour (accent);
    strokeRounded (g, valueArc, 2.5f);
    g.setColour (accent.withAlpha (juce::uint8 { 0x1F }));
    strokeRounded (g, valueArc, 8.0f);

    // From here on later layers cover earlier ones, so the order matters: cap, ring and cross,
    // pointer, then hub with its bright centre.
    const auto cap = 0.5f * radius;
    g.setColour (juce::Colour (0xFF0C0C10));
    g.fillEllipse (cx - cap, cy - cap, 2.0f * cap, 2.0f * cap);
    g.setColour (juce::Colour (0x14FFFFFF));
    g.drawEllipse (cx - cap, cy - cap, 2.0f * cap, 2.0f * cap, 0.8f);

    const auto ring = 0.48f * cap;
    g.setColour (juce::Colour (0x09FFFFFF));
    g.drawEllipse (cx - ring, cy - ring, 2.0f * ring, 2.0f * ring, 0.7f);
    g.setColour (juce::Colour (0x07FFFFFF));
    g.drawLine (cx - ring + 2.0f, cy, cx + ring - 2.0f, cy, 0.6f);
    g.drawLine (cx, cy - ring + 2.0f, cx, cy + ring - 2.0f, 0.6f);

    const juce::Line<float> pointer ({ cx, cy }, onClockCircle (cx, cy, 0.86f * cap, angle));
    const auto thickness = major ? 2.2f : 1.8f;
    g.setColour (juce::Colour (0xFF040407));
    g.drawLine (pointer, thickness + 1.5f);
    g.setColour (accent);
    g.drawLine (pointer, thickness);

    const auto hub = major ? 4.5f : 3.5f;
    g.setColour (accent.withAlpha (juce::uint8 { 0xE6 }));
    g.fillEllipse (cx - hub, cy - hub, 2.0f * hub, 2.0f * hub);
    g.setColour (juce::Colour (0xC8FFFFFF));
    g.fillEllipse (cx - 1.5f, cy - 1.5f, 3.0f, 3.0f);
}

//==============================================================================
QuorlAudioEditor::QuorlAudioEditor (QuorlAudioProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit), audioProcessor (processorToEdit)
{
    // setSize() calls resized() at once, while the controls are still unconfigured and unattached.
    // The steps get their proper places later, through the length slider's callback at the end of
    // this constructor.
    setSize (1080, 640);
    setLookAndFeel (&lookAndFeel);

    configureLabel (wordmarkLabel, "QUORL\nOMBREL", inkColour, makeDisplayFont (30.0f));
    wordmarkLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (wordmarkLabel);
    // Hidden because paint() draws the wordmark itself; the label remains as the holder of its
    // position, which paint() takes from its bounds.
    wordmarkLabel.setVisible (false);

    const auto knobChanged = [this] { updateValueLabels(); };
    const auto valueColour = inkMuted.brighter (0.35f);

    configureKnob (intensitySlider, "intensity", 0.0, knobChanged);
    addAndMakeVisible (intensitySlider);
    configureLabel (intensityLabel, "INTENSITY", inkColour, makeUiFont (15.0f, "Bold"));
    intensityLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (intensityLabel);
    configureReadout (intensityValueLabel, inkColour, makeUiFont (14.0f, "Bold"));
    addAndMakeVisible (intensityValueLabel);

    configureKnob (ghostSlider, "ghost", 0.0, knobChanged);
    addAndMakeVisible (ghostSlider);
    configureLabel (ghostLabel, "GHOST", inkColour, makeUiFont (14.0f, "Bold"));
    ghostLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (ghostLabel);
    configureReadout (ghostValueLabel, valueColour, makeUiFont (13.0f, "Bold"));
    addAndMakeVisible (ghostValueLabel);

    configureKnob (toneSlider, "tone", -1.0, knobChanged);
    addAndMakeVisible (toneSlider);
    configureLabel (toneLabel, "TONE", inkColour, makeUiFont (14.0f, "Bold"));
    toneLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (toneLabel);
    configureReadout (toneValueLabel, valueColour, makeUiFont (13.0f, "Bold"));
    addAndMakeVisible (toneValueLabel);

    // This slider is never shown: it holds the attachment, while the button steps it and displays
    // its value. The button's text is set in this callback alone, so clicks and host changes alike
    // reach it the same way.
    oversamplingSlider.setRange (0.0, 2.0, 1.0);
    oversamplingSlider.onValueChange = [this]
    {
        const auto choice = juce::jlimit (0, 2, juce::roundToInt (oversamplingSlider.getValue()));
        oversamplingButton.setButtonText (oversamplingTexts[choice]);
    };
    oversamplingSlider.setVisible (false);
    addChildComponent (oversamplingSlider);

    configureAction (oversamplingButton, "mode", "Oversampling", [this]
    {
        // Adding 1 and taking the remainder by 3 cycles 0, 1, 2, 0. The notification is needed so
        // that both the button text and the parameter follow.
        oversamplingSlider.setValue (std::fmod (oversamplingSlider.getValue() + 1.0, 3.0), juce::sendNotification);
    });
    addAndMakeVisible (oversamplingButton);
    configureLabel (oversamplingLabel, "OVERSAMPLING", inkMuted, makeUiFont (12.0f, "Bold"));
    addAndMakeVisible (oversamplingLabel);

    configureToggle (incantationButton, "star", "Incantation");
    addAndMakeVisible (incantationButton);
    configureLabel (incantationLabel, "INCANTATION", inkMuted, makeUiFont (12.0f, "Bold"));
    addAndMakeVisible (incantationLabel);

    configureLabel (presetLabel, "PRESET", inkMuted, makeUiFont (12.0f, "Bold"));
    addAndMakeVisible (presetLabel);

    // Ids start at 1 because a combo box uses 0 for no selection; the callback below subtracts 1
    // to get back to the preset's index.
    presetBox.addItemList (audioProcessor.factoryPresetNames, 1);
    presetBox.setJustificationType (juce::Justification::centredLeft);
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    presetBox.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    presetBox.setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
    presetBox.setColour (juce::ComboBox::textColourId, inkColour);
    presetBox.setColour (juce::PopupMenu::backgroundColourId, panelColour);
    presetBox.setColour (juce::PopupMenu::highlightedBackgroundColourId, accentHot.withAlpha (juce::uint8 { 0x29 }));
    presetBox.setColour (juce::PopupMenu::highlightedTextColourId, inkColour);
    presetBox.onChange = [this]
    {
        const auto index = presetBox.getSelectedId() - 1;
        // The names come from the processor and the presets from the engine, so the index is
        // checked against the preset list before use. With nothing selected the id 0 gives -1 and
        // no preset is applied.
        const auto& presets = quorl::plugins::ombrel::SaturationEngine::getFactoryPresets();
        if (index >= 0 && index < static_cast<int> (presets.size()))
            quorl::presets::applyFactoryPresetSound (audioProcessor.valueTreeState, presets[static_cast<size_t> (index)]);
    };
    // Shows the first name without running onChange; a notification here would apply that preset
    // over the current sound each time the editor opens.
    presetBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (presetBox);

    configureToggle (sequencerPowerButton, "power", "Enable sequencer");
    // The steps take clicks only while the sequencer runs, however the switch was thrown.
    sequencerPowerButton.onClick = [this] { resized(); };
    addAndMakeVisible (sequencerPowerButton);

    sequencerLengthSlider.setRange (4.0, 32.0, 1.0);
    sequencerLengthSlider.onValueChange = [this]
    {
        // A new count changes how many steps show and how they are spaced, so the layout runs
        // again after the text is updated.
        sequencerLengthButton.setButtonText (juce::String (juce::roundToInt (sequencerLengthSlider.getValue())));
        resized();
    };
    addChildComponent (sequencerLengthSlider);

    configureAction (sequencerLengthButton, "length", "Change step count", [this]
    {
        const auto next = nextStepCount (juce::roundToInt (sequencerLengthSlider.getValue()));
        sequencerLengthSlider.setValue (next, juce::sendNotification);
    });
    addAndMakeVisible (sequencerLengthButton);

    configureAction (randomizeButton, "dice", "Randomize sequence", [this] { randomizeSequencerSteps(); });
    addAndMakeVisible (randomizeButton);

    for (int i = 0; i < quorl::numSequencerSteps; ++i)
    {
        auto& step = stepButtons[static_cast<size_t> (i)];
        configureToggle (step, "step" + juce::String (i), "Step " + juce::String (i + 1));
        addAndMakeVisible (step);
    }

    auto& state = audioProcessor.valueTreeState;
    // An attachment pushes the parameter's current value into its control as it is created, so the
    // callbacks above must already be in place. A slider attachment also installs the parameter's
    // own range, replacing the one set above.
    intensityAttachment = std::make_unique<SliderAttachment> (state, "intensity", intensitySlider);
    ghostAttachment = std::make_unique<SliderAttachment> (state, "ghost", ghostSlider);
    toneAttachment = std::make_unique<SliderAttachment> (state, "tone", toneSlider);
    oversamplingAttachment = std::make_unique<SliderAttachment> (state, "oversamplingMode", oversamplingSlider);
    incantationAttachment = std::make_unique<ButtonAttachment> (state, "incantation", incantationButton);
    sequencerEnabledAttachment = std::make_unique<ButtonAttachment> (state, "sequencerEnabled", sequencerPowerButton);
    sequencerLengthAttachment = std::make_unique<SliderAttachment> (state, "sequencerLength", sequencerLengthSlider);
    for (int i = 0; i < quorl::numSequencerSteps; ++i)
        stepAttachments[static_cast<size_t> (i)] = std::make_unique<ButtonAttachment> (
            state, quorl::stepParameterId (i), stepButtons[static_cast<size_t> (i)]);

    // A slider that already holds the parameter's value sends no change when attached, so the
    // texts are filled once by hand.
    updateValueLabels();
    oversamplingSlider.onValueChange();
    // Also lays the steps out: the attachment moves the slider only when the count differs from 4.
    sequencerLengthSlider.onValueChange();

    // 16 ms is about 60 ticks a second. The smoothing in timerCallback() works per tick, so a
    // different interval also changes how fast the meter moves.
    startTimer (16);
}

QuorlAudioEditor::~QuorlAudioEditor()
{
    // No tick should arrive during teardown, and the look is released here because the lookAndFeel
    // member is destroyed before the base component that refers to it.
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
void QuorlAudioEditor::resized()
{
    // At the constructor's 1080 px this is 1044, which puts the star button at 906 and the mode
    // button at 960. The knobs and sequencer controls have fixed positions that do not follow the
    // width.
    const auto right = juce::jmax (getWidth() - 36, 20);

    presetLabel.setBounds (52, 42, 72, 18);
    presetBox.setBounds (52, 60, 340, 34);
    incantationLabel.setBounds (0, 0, 0, 0);
    incantationButton.setBounds (right - 138, 56, 40, 40);
    oversamplingLabel.setBounds (0, 0, 0, 0);
    oversamplingButton.setBounds (right - 84, 58, 76, 36);
    oversamplingSlider.setBounds (oversamplingButton.getBounds());
    wordmarkLabel.setBounds (80, 210, 178, 70);
    sequencerPowerButton.setBounds (80, 360, 30, 30);
    sequencerLengthButton.setBounds (122, 358, 78, 34);
    randomizeButton.setBounds (212, 360, 30, 30);
    intensityLabel.setBounds (350, 196, 220, 24);
    intensitySlider.setBounds (350, 258, 220, 220);
    intensityValueLabel.setBounds (430, 494, 60, 18);
    ghostLabel.setBounds (624, 252, 168, 24);
    ghostSlider.setBounds (634, 300, 148, 148);
    ghostValueLabel.setBounds (680, 464, 56, 18);
    toneLabel.setBounds (808, 252, 168, 24);
    toneSlider.setBounds (818, 300, 148, 148);
    toneValueLabel.setBounds (860, 464, 64, 18);

    // The steps sit clockwise over the top of the intensity knob, step 0 at the left end.
    const auto count = juce::roundToInt (sequencerLengthSlider.getValue());
    const auto enabled = sequencerPowerButton.getToggleState();
    const auto knob = intensitySlider.getBounds();
    const auto cx = static_cast<float> (knob.getX() + knob.getWidth() / 2);
    const auto cy = static_cast<float> (knob.getY() + knob.getHeight() / 2);
    const auto size = count < 17 ? 24 : 22;
    const auto half = static_cast<float> (size) / 2.0f;

    for (int i = 0; i < quorl::numSequencerSteps; ++i)
    {
        auto& step = stepButtons[static_cast<size_t> (i)];
        if (i >= count)
        {
            // Hiding a step leaves its parameter alone, so raising the count again brings its
            // stored state back into view.
            step.setVisible (false);
            continue;
        }

        // The division needs a count of at least 2, which the length slider's minimum of 4
        // provides. With 4 steps t runs 0, 1/3, 2/3, 1 and the angles come to about 205, 248, 292
        // and 335 degrees.
        const auto t = static_cast<float> (i) / static_cast<float> (count - 1);
        const auto angle = std::fma (t, stepArcSweep, stepArcStart);
        step.setVisible (true);
        step.setEnabled (enabled);
        // Screen y grows downwards, so a negative sine lifts a step above the centre. Step 0 of 4
        // around (460, 368) lands at x = 460 - 121.4 - 12 = 326.6 and y = 368 - 56.6 - 12 = 299.4,
        // cut to 326 and 299.
        step.setBounds (static_cast<int> (cx + stepArcRadius * std::cos (angle) - half),
                        static_cast<int> (cy + stepArcRadius * std::sin (angle) - half), size, size);
    }
}

void QuorlAudioEditor::updateValueLabels()
{
    intensityValueLabel.setText (readoutText (intensitySlider), juce::dontSendNotification);
    ghostValueLabel.setText (readoutText (ghostSlider), juce::dontSendNotification);
    toneValueLabel.setText (readoutText (toneSlider), juce::dontSendNotification);
}

void QuorlAudioEditor::randomizeSequencerSteps()
{
    // A draw from 0 up to 1 must exceed 0.58, so a step lights with a chance of about 42 %. With 4
    // steps all stay dark in about 11 % of runs, 0.58 to the fourth power, which is when the
    // fallback at the end acts.
    constexpr float threshold = 0.58f;
    const auto count = juce::roundToInt (sequencerLengthSlider.getValue());
    auto& random = juce::Random::getSystemRandom();
    auto& state = audioProcessor.valueTreeState;

    // Steps past the count are silenced too, so a longer count later starts from a clean pattern.
    int lit = 0;
    for (int i = 0; i < quorl::numSequencerSteps; ++i)
    {
        const auto on = i < count && random.nextFloat() > threshold;
        lit += on ? 1 : 0;
        // The buttons are not touched here, since their attachments follow the parameters. Steps
        // already in the wanted state are written too, so one click makes a gesture for each step,
        // plus one when the fallback acts.
        if (auto* parameter = state.getParameter (quorl::stepParameterId (i)))
            writeAsGesture (*parameter, on ? 1.0f : 0.0f);
    }

    // An empty pattern would leave the sequencer silent: light one step at random instead.
    if (count >= 1 && lit == 0)
        if (auto* parameter = state.getParameter (quorl::stepParameterId (random.nextInt (count))))
            writeAsGesture (*parameter, 1.0f);
}

void QuorlAudioEditor::timerCallback()
{
    // Relaxed order suffices: each level is a value on its own, and no other data is read on the
    // strength of it.
    const auto output = audioProcessor.outputLevel.load (std::memory_order_relaxed);
    const auto glow = audioProcessor.glowLevel.load (std::memory_order_relaxed);
    // Both must be taken before the smoothing below overwrites the displayed levels, or the
    // comparisons would never see a change.
    const auto litBefore = litMeterSegments (displayedOutputLevel);
    const auto glowBefore = guideGlowColour (displayedGlowLevel);

    // Keeps 78 % of the shown level and takes 22 % of the new one: a jump from 0 to 1 shows about
    // 0.22, 0.39 and 0.53 on the first three ticks.
    displayedOutputLevel = std::fma (0.78f, displayedOutputLevel, 0.22f * output);
    displayedGlowLevel = std::fma (0.78f, displayedGlowLevel, 0.22f * glow);

    // Most ticks change nothing on screen, and repainting the whole window every time cost a quarter
    // of the frame. The meter well's edges cut only pixel-aligned shapes, so repainting it alone
    // gives exactly the pixels of a full repaint. The guide arc runs under the knob and the steps,
    // where a partial repaint would re-blend anti-aliased edges; its rare changes repaint it all.
    if (guideGlowColour (displayedGlowLevel) != glowBefore)
        repaint();
    else if (litMeterSegments (displayedOutputLevel) != litBefore)
        repaint (meterWell (static_cast<float> (getWidth()), toneSlider.getBounds()).getSmallestIntegerContainer());
}

//==============================================================================
void QuorlAudioEditor::paint (juce::Graphics& g)
{
    // Pieces outside the area being repainted are skipped: text layout and path stroking cost time
    // even where nothing of them would land.
    const auto clip = g.getClipBounds();
    const auto needed = [&g] (juce::Rectangle<float> area) { return g.clipRegionIntersects (area.getSmallestIntegerContainer()); };

    const auto width = static_cast<float> (getWidth()), height = static_cast<float> (getHeight());

    g.fillAll (juce::Colours::black);

    const juce::Rectangle<float> panel (18.0f, 18.0f, juce::jmax (width - 36.0f, 0.0f), juce::jmax (height - 36.0f, 0.0f));
    g.setColour (panelColour);
    g.fillRect (panel);

    // The dots form a 24 px grid that starts at (42, 42) and stops before the panel's far edges.
    // On a small repaint the clip test drops a dot before a fill is issued for it.
    g.setColour (juce::Colour (0x05FFFFFF));
    if (panel.getRight() > 42.0f && panel.getBottom() > 42.0f)
        for (auto x = 42; static_cast<float> (x) < panel.getRight(); x += 24)
            for (auto y = 42; static_cast<float> (y) < panel.getBottom(); y += 24)
                if (clip.contains (x, y))
                    g.fillRect (juce::Rectangle<float> (static_cast<float> (x), static_cast<float> (y), 1.0f, 1.0f));

    g.setColour (juce::Colour (0x0EFFFFFF));
    g.drawRect (panel, 0.8f);
    drawCornerBrackets (g, panel, 22.0f, accentHot.withAlpha (juce::uint8 { 0xA6 }));

    const auto headerEnd = headerRight (width);
    g.setColour (juce::Colour (0xFF060608));
    g.fillRect (juce::Rectangle<float> (28.0f, 28.0f, headerEnd - 28.0f, 78.0f));
    g.setColour (accentHot.withAlpha (juce::uint8 { 0x80 }));
    g.drawLine (28.0f, 106.0f, headerEnd, 106.0f, 0.8f);
    g.setColour (accentHot.withAlpha (juce::uint8 { 0xBF }));
    g.fillRect (juce::Rectangle<float> (28.0f, 102.0f, 4.0f, 5.0f));
    g.fillRect (juce::Rectangle<float> (headerEnd - 4.0f, 102.0f, 4.0f, 5.0f));

    g.setColour (accentHot.withAlpha (juce::uint8 { 0xCC }));
    g.fillRect (juce::Rectangle<float> (62.0f, 206.0f, 2.0f, 60.0f));

    // The etched copies sit a pixel or two off the label's rectangle.
    const auto wordmark = wordmarkLabel.getBounds().toFloat();
    if (needed (wordmark.expanded (4.0f)))
        drawEtchedWordmark (g, wordmark);

    for (const auto* knob : { &intensitySlider, &ghostSlider, &toneSlider })
    {
        const auto b = knob->getBounds().toFloat();
        const juce::Rectangle<float> shadow (b.getX() + 16.0f, b.getY() + 26.0f,
                                             juce::jmax (b.getWidth() - 32.0f, 0.0f), juce::jmax (b.getHeight() - 32.0f, 0.0f));
        if (needed (shadow))
        {
            g.setColour (juce::Colour (0x28000000));
            g.fillEllipse (shadow);
        }
    }

    // The guide arc glows with the processor's activity; even at rest it never fades out.
    const auto arc = guideArc (intensitySlider.getBounds());
    // The widest stroke is 6 px, so it reaches 3 px to each side of the arc; expanding by 4 covers
    // that and the anti-aliased edge.
    if (needed (arc.getBounds().expanded (4.0f)))
    {
        g.setColour (juce::Colour (0x08FFFFFF));
        strokeRounded (g, arc, 1.0f);
        // This is the same function the timer compares, so a glow colour the timer finds unchanged
        // is also unchanged on screen.
        g.setColour (guideGlowColour (displayedGlowLevel));
        strokeRounded (g, arc, 6.0f);
    }

    const auto meter = meterWell (width, toneSlider.getBounds());
    const auto meterX = meter.getX(), meterY = meter.getY();
    g.setColour (displayColour);
    g.fillRect (meter);
    g.setColour (juce::Colour (0x10FFFFFF));
    // Half a pixel inside the well, 27 by 209 in a 28 by 210 area, so the frame stays within what
    // a meter repaint covers.
    g.drawRect (juce::Rectangle<float> (meterX + 0.5f, meterY + 0.5f, 27.0f, 209.0f), 0.7f);
    drawCornerBrackets (g, meter, 7.0f, accentHot.withAlpha (juce::uint8 { 0x73 }));

    const juce::Rectangle<int> caption (static_cast<int> (meterX - 8.0f), static_cast<int> (meterY - 20.0f), 44, 16);
    if (needed (caption.toFloat().expanded (2.0f)))
    {
        g.setColour (inkMuted);
        g.setFont (makeUiFont (10.0f, "Bold"));
        g.drawFittedText ("OUTPUT", caption, juce::Justification::centred, 1, 0.0f);
    }

    const auto lit = litMeterSegments (displayedOutputLevel);
    for (int i = 0; i < meterSegments; ++i)
    {
        // Counting from the bottom, 12 segments are orange, the next 3 amber and the last 3 red.
        // Amber begins at a level of 13 / 18, about 0.72, and red at 16 / 18, about 0.89.
        const auto segmentColour = i < 12 ? accentHot : i < 15 ? juce::Colour (0xFFFFAA1E) : juce::Colour (0xFFFF371E);
        // Segment 0 is the lowest. The pitch is 11.06 px, made of 8.06 for the bar and 3 for the
        // gap. Measured from the well's top, segment 0 covers 194.9 to 203 and segment 17 starts
        // at 203 - 199 + 3 = 7, which leaves 7 px free at both ends of the 210 px well.
        const auto top = std::fma (static_cast<float> (i + 1), -11.055555f, meterY + 203.0f) + 3.0f;

        g.setColour (i < lit ? segmentColour : stepOffColour);
        g.fillRect (juce::Rectangle<float> (meterX + 5.0f, top, 18.0f, 8.055555f));

        if (i < lit)
        {
            // The halo overhangs the bar by 2 px at the sides and 1 px above and below, so
            // neighbouring halos stay 1 px apart within the 3 px gap.
            g.setColour (segmentColour.withAlpha (juce::uint8 { 0x2E }));
            g.fillRect (juce::Rectangle<float> (meterX + 3.0f, top - 1.0f, 22.0f, 10.055555f));
        }
    }
}
