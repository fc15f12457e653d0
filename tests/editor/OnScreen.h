#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorl::test
{
/** Puts a component in a window of its own on the display, as a host shows an editor. Popup menus
    and tooltips need their owner on screen. */
void showOnScreen (juce::Component& component);

/** Rests the pointer on `control`, in an editor shown with showOnScreen, as the display reports it,
    and waits up to five seconds for the editor's tooltip window to show; returns it, or null when it
    never shows. */
juce::TooltipWindow* hoverForTooltip (juce::Component& editor, juce::Component& control);
} // namespace quorl::test
