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

    // As when the user clicks into the window: the process counts as the foreground one, which
    // tooltips wait for.
    if (auto* peer = component.getPeer())
        peer->grabFocus();
}
} // namespace quorl::test
