#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's visual vocabulary, shared by its painting and its look-and-feel.
namespace quorl::editor
{
// Theme: a dark instrument panel with warm ink and one hot orange accent.
inline const juce::Colour shellColour { 0xFF000000 };
inline const juce::Colour panelColour { 0xFF0A0A0D };
inline const juce::Colour inkColour { 0xFFDEDAD2 };
inline const juce::Colour inkMuted { 0xFF585D6A };
inline const juce::Colour accentHot { 0xFFFF7332 };
inline const juce::Colour accentRose { 0xFFDB6075 };
inline const juce::Colour accentSky { 0xFF53B2D5 };
inline const juce::Colour displayColour { 0xFF060608 };
inline const juce::Colour displayBorder { 0xFF2A2C34 };
inline const juce::Colour stepOffColour { 0xFF23252C };
inline const juce::Colour etchedTextColour { 0xFF82848C };
inline const juce::Colour etchedHighlight { 0x14FFFFFF };
inline const juce::Colour etchedShadow { 0xA0000000 };
// The meter's top segments; also the colour of messages that report a failure.
inline const juce::Colour alertColour { 0xFFFF371E };

juce::Font makeUiFont (float height, const char* style);
juce::Font makeDisplayFont (float height);

/** Four L-shaped marks inside the corners of the area, flush with its edges. */
void drawCornerBrackets (juce::Graphics& g, juce::Rectangle<float> area, float length, juce::Colour colour);

/** A raised surface over the editor (menus, dialogs, tooltips): panel colour, a hairline edge and
    orange corner brackets. */
void drawFloatingPanel (juce::Graphics& g, juce::Rectangle<float> area, float bracketLength);

/** "QUORL" over "OMBREL", engraved: a faint light edge above the letters, a dark one below. */
void drawEtchedWordmark (juce::Graphics& g, juce::Rectangle<float> area);

/** Every stroked path of the look has curved joints and rounded ends. */
void strokeRounded (juce::Graphics& g, const juce::Path& path, float thickness);

/** An arc in the framework's convention: angles in radians, clockwise from 12 o'clock. */
juce::Path centredArc (float cx, float cy, float radiusX, float radiusY, float from, float to);
} // namespace quorl::editor
