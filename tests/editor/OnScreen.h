#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorl::test
{
/** Puts a component in a window of its own on the display, as a host shows an editor. Popup menus
    and tooltips need their owner on screen. */
void showOnScreen (juce::Component& component);
} // namespace quorl::test
