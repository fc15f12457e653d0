/*
 * Looks at the X server as a separate client would: a window is found by title and owning process,
 * then its pixels or geometry are read through Xlib. grab, bounds and innermostBounds all begin
 * with findMapped and keep no window id between calls, so each answer reflects the screen at that
 * moment. A window id of 0 means nothing was found and becomes an empty optional. Because the
 * installed error handler swallows X errors, a window that vanishes midway shows up in the return
 * values of the calls, which is why those are checked.
 */
#include "ScreenWindows.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace quorl::test
{
namespace
{
    // Windows come and go while the test looks; Xlib's default reaction to a vanished one is exit().
    int ignoreErrors (Display*, XErrorEvent*) { return 0; }

    // The title as UTF-8, whatever encoding the window stored it in (JUCE uses UTF8_STRING).
    juce::String nameOf (Display* display, Window window)
    {
        // Xlib allocates property.value, so past this check each path has to reach the XFree
        // below. A window without a title gives an empty string.
        XTextProperty property {};
        if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
            return {};

        juce::String name;
        char** list = nullptr;
        int count = 0;
        // A positive result counts characters that could not be converted, so comparing with
        // Success accepts complete conversions only. Just the first string of the list is used as
        // the title.
        if (Xutf8TextPropertyToTextList (display, &property, &list, &count) == Success && count > 0)
            name = juce::String::fromUTF8 (list[0]);

        if (list != nullptr)
            XFreeStringList (list);
        XFree (property.value);
        return name;
    }

    // Gives the process id the window declares about itself, or -1 when it declares none in the
    // expected form.
    long ownerOf (Display* display, Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // True means the atom is looked up but not created: if no client has ever named it, the
        // result is None and no window can carry the property.
        const auto property = XInternAtom (display, "_NET_WM_PID", True);
        long owner = -1;
        // A property of another type still returns Success but with no items, hence the check of
        // count. Xlib hands over format 32 data as an array of long, even where long has 64 bits,
        // so the value is read through a long pointer.
        if (property != None
            && XGetWindowProperty (display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success
            && data != nullptr && count == 1 && format == 32)
            owner = *reinterpret_cast<long*> (data);

        if (data != nullptr)
            XFree (data);
        return owner;
    }
} // namespace

// A null name makes Xlib take the display from the DISPLAY variable. If it cannot be opened,
// display stays null and the queries report that nothing is there.
ScreenWindows::ScreenWindows (int processIdToWatch) : display (XOpenDisplay (nullptr)), processId (processIdToWatch)
{
    // The handler belongs to the whole process, not to this connection, so it also covers other
    // Xlib use in the test program.
    XSetErrorHandler (ignoreErrors);
}

ScreenWindows::~ScreenWindows()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

// Returns the first match in the order of XQueryTree, which lists children from the bottom of the
// stack to the top, or 0 if there is none.
unsigned long ScreenWindows::findMapped (const juce::String& title) const
{
    if (display == nullptr)
        return 0;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return 0;

    // Xvfb runs no window manager, so top-level windows are the root's own children.
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};
        // A window destroyed since the tree was read fails one of these checks and is passed over.
        // IsViewable leaves out windows that exist but are not mapped yet.
        if (nameOf (display, children[i]) == title && ownerOf (display, children[i]) == processId
            && XGetWindowAttributes (display, children[i], &attributes) != 0
            && attributes.map_state == IsViewable)
            found = children[i];
    }

    if (children != nullptr)
        XFree (children);
    return found;
}

std::optional<juce::Image> ScreenWindows::grab (const juce::String& title) const
{
    const auto window = findMapped (title);
    XWindowAttributes attributes {};
    // The test for 0 comes first: without a display findMapped returns 0, and no Xlib call is then
    // made on a null connection.
    if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
        return std::nullopt;

    // From the screen, not the window, so what lies on top of it (a message box) is in the picture.
    const auto root = DefaultRootWindow (display);
    // Turns the window's own origin into root coordinates, which the capture from the root window
    // needs.
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, root, 0, 0, &left, &top, &child);
    XWindowAttributes screen {};
    XGetWindowAttributes (display, root, &screen);
    // XGetImage fails for a rectangle that leaves the root window, so it is clipped first. A
    // window 1000 wide at left 900 on a screen 1280 wide is captured 380 wide.
    const auto onScreen = juce::Rectangle<int> (left, top, attributes.width, attributes.height)
                              .getIntersection ({ 0, 0, screen.width, screen.height });
    if (onScreen.isEmpty())
        return std::nullopt;
    auto* pixels = XGetImage (display, root, onScreen.getX(), onScreen.getY(), static_cast<unsigned int> (onScreen.getWidth()),
                              static_cast<unsigned int> (onScreen.getHeight()), AllPlanes, ZPixmap);
    if (pixels == nullptr)
        return std::nullopt;

    // The pixels start uncleared, as the loop below writes each of them.
    juce::Image image (juce::Image::RGB, onScreen.getWidth(), onScreen.getHeight(), false);
    for (int y = 0; y < onScreen.getHeight(); ++y)
        for (int x = 0; x < onScreen.getWidth(); ++x)
        {
            // The shifts expect eight bits per channel with red on top: 0xff8040 becomes red 255,
            // green 128, blue 64.
            const auto pixel = XGetPixel (pixels, x, y);
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> ((pixel & pixels->red_mask) >> 16),
                                                  static_cast<juce::uint8> ((pixel & pixels->green_mask) >> 8),
                                                  static_cast<juce::uint8> (pixel & pixels->blue_mask)));
        }

    // Frees the pixel data together with the XImage structure.
    XDestroyImage (pixels);
    return image;
}

std::optional<juce::Rectangle<int>> ScreenWindows::bounds (const juce::String& title) const
{
    const auto window = findMapped (title);
    XWindowAttributes attributes {};
    if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
        return std::nullopt;
    // The position is relative to the parent, here the root, so it is a screen position. Nothing
    // is clipped.
    return juce::Rectangle<int> (attributes.x, attributes.y, attributes.width, attributes.height);
}

std::optional<juce::Rectangle<int>> ScreenWindows::innermostBounds (const juce::String& title) const
{
    auto window = static_cast<Window> (findMapped (title));
    if (window == 0)
        return std::nullopt;

    // Goes down one level per turn and ends at a window without children.
    for (;;)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return std::nullopt;

        Window largest = 0;
        long largestArea = 0;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            // Strictly greater keeps the first of two equally large children. With children of
            // 800x600 and 800x30, the descent continues into the first.
            if (XGetWindowAttributes (display, children[i], &attributes) != 0
                && long (attributes.width) * attributes.height > largestArea)
            {
                largest = children[i];
                largestArea = long (attributes.width) * attributes.height;
            }
        }
        if (children != nullptr)
            XFree (children);
        if (largest == 0)
            break;
        window = largest;
    }

    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return std::nullopt;
    // Here the position is relative to the innermost window's direct parent, not to the screen.
    return juce::Rectangle<int> (attributes.x, attributes.y, attributes.width, attributes.height);
}

bool ScreenWindows::hasSettingsManager() const
{
    if (display == nullptr)
        return false;
    // A settings manager announces itself by owning the selection named after the screen, such as
    // _XSETTINGS_S0. False creates the atom if needed, so the owner query gets a valid one.
    const auto selection = XInternAtom (display, ("_XSETTINGS_S" + juce::String (DefaultScreen (display))).toRawUTF8(), False);
    return XGetSelectionOwner (display, selection) != None;
}
} // namespace quorl::test
