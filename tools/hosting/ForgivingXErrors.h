#pragma once

#include <X11/Xlib.h>

namespace quorl::hosting
{
/** JUCE installs a forgiving X error handler only in JUCE applications, and a plug-in's copy of JUCE
    installs none. Xlib's default one ends the process on harmless errors, such as setting a
    property whose atom a window manager would have made, and there is no window manager under
    Xvfb. A program that shows the editor lets those errors pass, as a JUCE application would. */
inline void forgiveXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
} // namespace quorl::hosting
