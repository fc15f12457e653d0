#include "OnScreen.h"

#include <X11/Xlib.h>

namespace quorl::test
{
namespace
{
    // Without a window manager (under Xvfb) the framework's windows set properties whose atoms a
    // window manager would have created; Xlib's default handler would end the test program.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

void showOnScreen (juce::Component& component)
{
    XSetErrorHandler (ignoreXError);
    component.setTopLeftPosition (0, 0);
    component.addToDesktop (0);
    component.setVisible (true);
}
} // namespace quorl::test
