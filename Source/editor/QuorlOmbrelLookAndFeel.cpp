/*
 * Draws buttons, popup menus, combo boxes, tooltips and rotary dials from plain shapes in the
 * theme's colours. JUCE calls the overrides while painting, and each one works out its look from
 * the arguments and the component's current state, keeping nothing between calls. Component names
 * choose the variant: a button's name picks its body and glyph, a slider's name its accent and
 * weight, so renaming a component changes how it looks. A text button is drawn in two passes,
 * background first and then text or glyph, and both passes test the same names.
 */
#include "QuorlOmbrelLookAndFeel.h"

#include "Theme.h"

#include <cmath>

using namespace quorl::editor;

namespace
{
    // Angles run clockwise from twelve o'clock, as JUCE's rotary angles do. Since y grows
    // downwards the cosine is subtracted: angle 0 gives (cx, cy - radius), and a quarter turn
    // gives (cx + radius, cy).
    juce::Point<float> onClockCircle (float cx, float cy, float radius, float angle)
    {
        return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
    }

    // The states add up rather than replace each other: a button both hovered and pressed is
    // brightened, then darkened, and a disabled one also loses alpha.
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

    // Shared by getTooltipBounds() and drawTooltip(), so the width measured is that of the text
    // drawn.
    juce::Font tooltipFont()
    {
        return makeUiFont (13.0f, "Medium");
    }

    // A stroke is centred on its path, so an inset of half its thickness keeps it inside the
    // component: at width 40 and inset 0.5, a 1 pixel line covers 0 to 40. Sizes stop at zero, so
    // a tiny component gives no negative rectangle.
    juce::Rectangle<float> insetOutline (float w, float h, float inset)
    {
        return { inset, inset, juce::jmax (w - 2.0f * inset, 0.0f), juce::jmax (h - 2.0f * inset, 0.0f) };
    }

    // Draws five pips, the middle one included in the array. Each is 4.4 across and placed by its
    // top left, so 7.8 puts a centre at 10. At width 40, W is 20 and the centres fall at 10, 20
    // and 30.
    void drawDicePips (juce::Graphics& g, float w, float h)
    {
        const auto W = juce::jmax (w - 20.0f, 0.0f), H = juce::jmax (h - 20.0f, 0.0f);
        const juce::Point<float> corners[] { { 7.8f, 7.8f }, { W + 7.8f, 7.8f }, { W / 2.0f + 7.8f, H / 2.0f + 7.8f },
                                             { 7.8f, H + 7.8f }, { W + 7.8f, H + 7.8f } };
        g.setColour (inkColour);
        for (const auto corner : corners)
            g.fillEllipse (corner.x, corner.y, 4.4f, 4.4f);
    }

    // The arc runs from 40 to 320 degrees, written in radians, and leaves 80 degrees open for the
    // upright stroke. That stroke starts at a fixed y of 10 and ends 1 above the centre, so only
    // its lower end follows the button's height.
    void drawPowerGlyph (juce::Graphics& g, const juce::Button& button, float w, float h)
    {
        const auto W = juce::jmax (w - 18.0f, 0.0f), H = juce::jmax (h - 18.0f, 0.0f);
        const auto cx = W / 2.0f + 9.0f, cy = H / 2.0f + 9.0f;

        g.setColour (glyphColour (button));
        strokeRounded (g, centredArc (cx, cy, 0.34f * W, 0.34f * H, 0.6981317f, 5.5850534f), 1.8f);
        g.drawLine (cx, 10.0f, cx, cy - 1.0f, 1.8f);
    }

    // Eight points 45 degrees apart alternate between the outer and inner radius, which makes a
    // four-pointed star with its first tip on the right. Both radii come from the width alone: at
    // 40 wide, W is 20, outer 8.4 and inner 3.78.
    void drawStarGlyph (juce::Graphics& g, const juce::Button& button, float w, float h)
    {
        const auto W = juce::jmax (w - 20.0f, 0.0f), H = juce::jmax (h - 20.0f, 0.0f);
        const auto cx = W / 2.0f + 10.0f, cy = H / 2.0f + 10.0f;
        const auto outer = 0.42f * W, inner = 0.45f * outer;

        juce::Path star;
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

        // Focus outranks the toggle state for the ring; the power and star glyphs still show the
        // toggle by their own colour.
        g.setColour (focused ? accentSky : button.getToggleState() ? accentHot.withAlpha (juce::uint8 { 0xF2 })
                                                                   : juce::Colour (0x24FFFFFF));
        g.drawEllipse (insetOutline (w, h, 0.5f), focused ? 1.5f : 1.0f);
    }

    void drawRectangularButton (juce::Graphics& g, const juce::Button& button, juce::Colour body, bool focused)
    {
        const auto w = static_cast<float> (button.getWidth()), h = static_cast<float> (button.getHeight());
        // A toggle state set on a button that does not toggle when clicked does not light the
        // frame.
        const auto lit = button.getClickingTogglesState() && button.getToggleState();

        g.setColour (body);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

        g.setColour (focused ? accentSky : lit ? accentHot.withAlpha (juce::uint8 { 0xE6 }) : juce::Colour (0x1CFFFFFF));
        g.drawRoundedRectangle (insetOutline (w, h, 0.5f), 3.0f, focused ? 1.5f : 0.8f);

        // The brackets do not depend on focus, so a lit button stays recognisable when the focus
        // colour has taken over its frame.
        if (lit)
            drawCornerBrackets (g, { w, h }, 5.0f, accentHot.withAlpha (juce::uint8 { 0xB2 }));
    }

    // Takes no pressed state, so a press changes nothing until the toggle state does. Hovering
    // brightens only an enabled step that is off; a disabled step is dimmed whether on or off.
    void drawStepButton (juce::Graphics& g, const juce::Button& button, bool highlighted, bool focused)
    {
        const auto w = static_cast<float> (button.getWidth()), h = static_cast<float> (button.getHeight());
        const auto on = button.getToggleState();

        auto fill = on ? accentHot : stepOffColour;
        if (! button.isEnabled())
            fill = fill.withMultipliedAlpha (0.35f);
        else if (highlighted && ! on)
            fill = fill.brighter (0.1f);

        // The 3.5 margin leaves room for the focus frame, which is drawn inwards from 1.5 with
        // thickness 1.2 and so ends at 2.7, clear of the cell.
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

QuorlOmbrelLookAndFeel::~QuorlOmbrelLookAndFeel() = default;

void QuorlOmbrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                      const juce::Colour&, bool highlighted, bool down)
{
    // The round buttons need an exact name, while steps need only the prefix, so numbered names
    // work. Other names fall through to the rectangle, as the preset dialog's "confirm" and
    // "cancel" do.
    const auto& name = button.getName();
    const auto focused = button.hasKeyboardFocus (true);

    if (name == "dice" || name == "power" || name == "star")
        drawRoundButton (g, button, bodyColour (button, highlighted, down), focused);
    else if (name.startsWith ("step"))
        drawStepButton (g, button, highlighted, focused);
    else
        drawRectangularButton (g, button, bodyColour (button, highlighted, down), focused);
}

void QuorlOmbrelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& name = button.getName();
    const auto w = static_cast<float> (button.getWidth()), h = static_cast<float> (button.getHeight());

    // The round buttons return here with a glyph, so their button text is not drawn.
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
    // The larger font needs a height above 34, so the preset dialog's buttons, exactly 34 high,
    // get the 13 point one.
    g.setFont (button.getHeight() > 34 ? makeUiFont (15.0f, "Bold") : makeUiFont (13.0f, "Bold"));
    g.drawFittedText (button.getButtonText(),
                      { 10, 0, juce::jmax (button.getWidth() - 20, 0), juce::jmax (button.getHeight(), 0) },
                      juce::Justification::centred, 1, 0.0f);
}

void QuorlOmbrelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The menu's window is opaque: a margin left unpainted would show whatever its buffer held
    // (white on a bare X display), so it is the shell's black.
    g.fillAll (shellColour);
    // One pixel of the black stays visible on each side: a 200 by 300 menu gets a 198 by 298 panel
    // at (1, 1).
    const auto area = juce::Rectangle<int> (1, 1, juce::jmax (width - 2, 0), juce::jmax (height - 2, 0)).toFloat();
    drawFloatingPanel (g, area, 10.0f);
}

// The text gets what the other parts leave over. The tick takes up to 22 from the left, then the
// submenu arrow up to 16 and the shortcut up to 72 from the right. A ticked item 240 wide with a
// shortcut starts with 208 and leaves 208 - 22 - 72 = 114 for its text. The icon passed in is not
// drawn.
void QuorlOmbrelLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                  bool isSeparator, bool isActive, bool isHighlighted,
                                                                  bool isTicked, bool hasSubMenu, const juce::String& text,
                                                                  const juce::String& shortcutKeyText,
                                                                  const juce::Drawable*, const juce::Colour* textColour)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        g.setColour (displayBorder.withAlpha (juce::uint8 { 0x4C }));
        // True only when w is above 24, so the line's width, w - 24, is positive.
        if (x + 12 < x + w - 12)
            g.fillRect (juce::Rectangle<int> (x + 12, y + h / 2, w - 24, 1).toFloat());
        return;
    }

    const auto bandY = y + 2, bandH = juce::jmax (h - 4, 0);

    // An inactive item gets no highlight, even under the pointer.
    if (isActive && isHighlighted)
    {
        const juce::Rectangle<int> highlight (x + 6, bandY, juce::jmax (w - 12, 0), bandH);
        g.setColour (accentHot.withAlpha (juce::uint8 { 0x1F }));
        g.fillRect (highlight);
        g.setColour (accentHot.withAlpha (juce::uint8 { 0x73 }));
        g.drawRect (highlight.toFloat(), 0.8f);
    }

    // A null textColour means the item has no colour of its own.
    auto colour = textColour != nullptr ? *textColour : inkColour;
    if (! isActive)
        colour = colour.withMultipliedAlpha (0.45f);
    g.setColour (colour);
    g.setFont (getPopupMenuFont());

    auto left = x + 16;
    auto available = juce::jmax (w - 32, 0);

    if (isTicked)
    {
        // Each part is capped by the space still available, so that space cannot drop below zero
        // in a narrow menu.
        const auto tick = juce::jmin (available, 22);
        g.setColour (accentHot);
        // The tick is a solid block, 10 wide at full size. In a row 30 high bandH is 26, so the
        // block is 14 high and runs from y + 8 to y + 22, centred in the row.
        g.fillRect (juce::Rectangle<int> (left + 6, y + 8, juce::jmax (tick - 12, 0), juce::jmax (bandH - 12, 0)).toFloat());
        left += tick;
        available -= tick;
        // Puts the item's colour back, since the arrow and the text are drawn with whatever colour
        // is current.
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
        // The shortcut used a paler colour and a smaller font; both are restored for the item's
        // text below.
        g.setColour (colour);
        g.setFont (getPopupMenuFont());
        available -= shortcut;
    }

    g.drawFittedText (text, { left, bandY, available, bandH }, juce::Justification::centredLeft, 1);
}

juce::Font QuorlOmbrelLookAndFeel::getPopupMenuFont()
{
    return makeUiFont (15.0f, "Medium");
}

// Ignores the button area JUCE passes and places the arrow from the box's width instead.
void QuorlOmbrelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                                             int, int, int, int, juce::ComboBox& box)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);

    g.setColour (displayColour);
    g.fillRect (0.0f, 0.0f, w, h);

    // Passing true counts a focused child, such as the box's label, as focus on the box.
    g.setColour (box.hasKeyboardFocus (true) ? accentHot : juce::Colour (0x16FFFFFF));
    g.drawRect (insetOutline (w, h, 0.5f), 0.8f);

    g.setColour (accentHot.withAlpha (juce::uint8 { 0xD9 }));
    g.fillRect (0.0f, 0.0f, 5.0f, h);

    // The arrow is 12 wide and 7 high, from 25 to 13 pixels short of the right edge: 175 to 187 in
    // a box 200 wide.
    const auto e = static_cast<float> (width - 28), m = h / 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath (e + 3.0f, m - 3.0f);
    arrow.lineTo (e + 9.0f, m + 4.0f);
    arrow.lineTo (e + 15.0f, m - 3.0f);
    g.setColour (inkColour);
    strokeRounded (g, arrow, 1.8f);
}

juce::Font QuorlOmbrelLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeUiFont (19.0f, "Bold");
}

void QuorlOmbrelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Starting at 18 keeps the text clear of the 5 pixel stripe that drawComboBox() paints on the
    // left. A box 200 wide gets a label 160 wide.
    label.setBounds (18, 0, box.getWidth() - 40, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, inkColour);
    label.setJustificationType (juce::Justification::centredLeft);
}

juce::Rectangle<int> QuorlOmbrelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                               juce::Rectangle<int> parentArea)
{
    // The extra 28 is the 14 on each side that drawTooltip() takes off again; change the two
    // together or the text is squeezed. In an area from 0 to 1000, a tip 100 wide with the pointer
    // at 800 is flipped to x = 800 - 112 = 688 and ends 12 before the pointer. The final
    // constraint catches tips that still stick out.
    const auto w = juce::roundToInt (juce::GlyphArrangement::getStringWidth (tooltipFont(), tipText)) + 28;
    const auto h = 28;

    // Below and right of the pointer, flipped towards the middle near the far edges.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 20,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 8) : screenPos.y + 14, w, h)
        .constrainedWithin (parentArea);
}

void QuorlOmbrelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<int> area (width, height);
    drawFloatingPanel (g, area.toFloat(), 5.0f);
    g.setColour (inkColour);
    g.setFont (tooltipFont());
    g.drawFittedText (text, area.reduced (14, 0), juce::Justification::centred, 1, 0.0f);
}

// Paints from back to front: dial face, scale, value arc, raised cap, pointer and hub. Later parts
// cover earlier ones, so the order matters. Most sizes are fractions of the radius and scale with
// the slider, while line widths and the hub are fixed in pixels.
void QuorlOmbrelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                 float sliderPos, float startAngle, float endAngle,
                                                                 juce::Slider& slider)
{
    const auto& name = slider.getName();
    const auto major = name == "intensity";
    const auto accent = major ? accentHot : name == "ghost" ? accentRose : accentSky;
    // sliderPos is the value's place from 0 to 1, so 0.5 points halfway between the start and end
    // angles.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    const auto cx = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const auto cy = static_cast<float> (y) + static_cast<float> (height) * 0.5f;
    // Using 0.49 instead of 0.5 leaves room for the outline: a dial 100 across has radius 49 and a
    // 1 pixel margin.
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
        // Long ticks fall on the four quarters and medium ones halfway between them: every 10th
        // and 5th of 40, or every 8th and 4th of 32. A long tick passes the medium test too, so
        // isLong must be checked first below.
        const auto isLong = i % (ticks / 4) == 0, isMedium = i % (ticks / 8) == 0;
        const auto inner = isLong ? 0.65f : isMedium ? 0.74f : 0.82f;
        g.setColour (juce::Colour (isLong ? 0x48DCDAD2u : isMedium ? 0x2ADCDAD2u : 0x12DCDAD2u));
        g.drawLine ({ onClockCircle (cx, cy, inner * radius, a), onClockCircle (cx, cy, 0.96f * radius, a) },
                    isLong ? 1.6f : 0.8f);
    }

    const auto arcRadius = 0.61f * radius;
    g.setColour (juce::Colour (0x0EFFFFFF));
    strokeRounded (g, centredArc (cx, cy, arcRadius, arcRadius, startAngle, endAngle), 2.5f);

    // The same arc is stroked twice, once thin and solid and once 8 wide at low alpha, which gives
    // the value a soft glow.
    const auto valueArc = centredArc (cx, cy, arcRadius, arcRadius, startAngle, angle);
    g.setColour (accent);
    strokeRounded (g, valueArc, 2.5f);
    g.setColour (accent.withAlpha (juce::uint8 { 0x1F }));
    strokeRounded (g, valueArc, 8.0f);

    // The cap ends at half the radius, inside the arc at 0.61: for radius 49 that is 24.5 against
    // about 29.9.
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

    // Drawn last, the hub hides the pointer's start at the centre.
    const auto hub = major ? 4.5f : 3.5f;
    g.setColour (accent.withAlpha (juce::uint8 { 0xE6 }));
    g.fillEllipse (cx - hub, cy - hub, 2.0f * hub, 2.0f * hub);
    g.setColour (juce::Colour (0xC8FFFFFF));
    g.fillEllipse (cx - 1.5f, cy - 1.5f, 3.0f, 3.0f);
}
