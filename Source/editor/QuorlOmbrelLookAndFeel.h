/*
 * Overrides the JUCE V4 look for buttons, combo boxes, popup menus, tooltips and rotary sliders.
 * JUCE calls the methods itself: those that return a font or bounds, or place a label, settle
 * layout, and the draw methods then paint in the space that results. Whatever is not overridden
 * here keeps the V4 drawing.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws every control of the editor; tells them apart by component name. */
class QuorlOmbrelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /* Components do not own their look-and-feel, so this object has to outlive their use of it. */
    ~QuorlOmbrelLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    /* Called once per row. The icon and the text colour are pointers because a row may have
       neither, so null is a normal value. */
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    /* The position runs from 0 to 1 between the two angles, which are in radians: 0.5 lies midway. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
