/*
 * Shows a plug-in's editor on the X display and copies its pixels from the screen into a JUCE
 * image. snapshotEditor opens its own display connection, puts the editor on the desktop and runs
 * the message loop for a moment so that it can draw. It then finds where the window landed, checks
 * that it lies wholly on the screen and grabs that rectangle of the root window. toImage converts
 * the grabbed pixels through one ChannelMask per colour.
 */
#include "HostedEditorPicture.h"

#include "ToolError.h"

#include <ForgivingXErrors.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorl::render
{
namespace
{
    // Long enough for the view to attach, lay out and run a good many of its 16 ms animation frames.
    constexpr int settleMilliseconds = 750;

    struct DisplayCloser
    {
        void operator() (Display* display) const { XCloseDisplay (display); }
    };

    struct ImageDestroyer
    {
        void operator() (XImage* image) const { XDestroyImage (image); }
    };

    /** Where a colour channel sits in a TrueColor pixel: its shift and its width in bits. */
    struct ChannelMask
    {
        // Shifts the mask down until its lowest set bit is at the bottom. A red mask of 0xF800
        // gives shift 11 and maximum 31; a mask of zero skips the loop and leaves both at zero.
        explicit ChannelMask (unsigned long mask)
        {
            while (mask != 0 && (mask & 1) == 0)
            {
                mask >>= 1;
                ++shift;
            }

            maximum = mask;
        }

        juce::uint8 read (unsigned long pixel) const
        {
            // Scales the channel to 0..255 whatever its width: with maximum 31, a value of 31
            // gives 255 and 16 gives 131. The jmax keeps a zero mask from dividing by zero.
            return static_cast<juce::uint8> (((pixel >> shift) & maximum) * 255 / juce::jmax (1ul, maximum));
        }

        int shift = 0;
        unsigned long maximum = 0;
    };

    juce::Image toImage (XImage& pixels)
    {
        const ChannelMask red (pixels.red_mask), green (pixels.green_mask), blue (pixels.blue_mask);
        // Left uncleared, as the loops below write each pixel.
        juce::Image image (juce::Image::RGB, pixels.width, pixels.height, false);
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto pixel = XGetPixel (&pixels, x, y);
                bitmap.setPixelColour (x, y, juce::Colour (red.read (pixel), green.read (pixel), blue.read (pixel)));
            }

        return image;
    }

    std::unique_ptr<Display, DisplayCloser> openDisplay()
    {
        std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
        if (display == nullptr)
            throw ToolError { "--editor-png needs a display: set DISPLAY or run under xvfb-run" };
        return display;
    }
} // namespace

void refuseWithoutDisplay()
{
    // The connection closes again at the end of this statement; only the possible throw matters.
    openDisplay();
}

juce::Image snapshotEditor (juce::AudioPluginInstance& plugin)
{
    // A connection of our own, only to read pixels back; JUCE and the plug-in keep theirs.
    const auto display = openDisplay();

    // Done before the editor exists, because Xlib's default handler ends the whole process on a
    // protocol error.
    hosting::forgiveXErrors();

    // The caller owns the editor it is given. Declared after `display`, it is destroyed first,
    // also when a throw below leaves early.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        throw ToolError { "the plug-in offers no editor" };

    // The top left corner leaves the most room for the size check further down.
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // The plug-in's view attaches, draws and animates from this loop, as in a DAW's window.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);

    auto* peer = editor->getPeer();
    if (peer == nullptr)
        throw ToolError { "the editor window could not be opened" };

    // On X11 the native handle is the window's number carried in a pointer, so it is turned back
    // into an integer, not followed.
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    const auto root = DefaultRootWindow (display.get());
    XWindowAttributes attributes {};
    int left = 0, top = 0;
    ::Window child = 0;

    // A window manager may have moved the window, so its real origin is asked for in root
    // coordinates.
    if (XGetWindowAttributes (display.get(), window, &attributes) == 0
        || ! XTranslateCoordinates (display.get(), window, root, 0, 0, &left, &top, &child))
        throw ToolError { "the editor window could not be found on the display" };

    // The root window holds what is on screen, whatever depth each nested window draws with.
    const auto screenWidth = DisplayWidth (display.get(), DefaultScreen (display.get()));
    const auto screenHeight = DisplayHeight (display.get(), DefaultScreen (display.get()));
    // XGetImage fails for a rectangle that leaves the root window. On a 1024x768 screen, an editor
    // 1000 wide at left 50 would end at 1050 and is refused here.
    if (left < 0 || top < 0 || left + attributes.width > screenWidth || top + attributes.height > screenHeight)
        throw ToolError { "the display (" + juce::String (screenWidth) + "x" + juce::String (screenHeight)
                          + ") is too small for the editor (" + juce::String (attributes.width) + "x"
                          + juce::String (attributes.height) + ")" };

    const std::unique_ptr<XImage, ImageDestroyer> pixels (XGetImage (display.get(), root, left, top,
                                                                     static_cast<unsigned int> (attributes.width),
                                                                     static_cast<unsigned int> (attributes.height),
                                                                     AllPlanes, ZPixmap));
    if (pixels == nullptr || pixels->red_mask == 0 || pixels->green_mask == 0 || pixels->blue_mask == 0)
        throw ToolError { "the display's pixels cannot be read back (it needs a true-colour screen)" };

    return toImage (*pixels);
}
} // namespace quorl::render
