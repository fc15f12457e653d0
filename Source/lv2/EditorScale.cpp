/*
 * Fits an editor that counts in pixels to a desktop scale and to a host that may count window
 * sizes in larger units. The constructor rewrites the host's features, adding a scale factor and
 * putting its own resize feature in place of the host's where needed. Once the editor exists,
 * keepFor moves the unit translator into a map keyed by the editor's handle, where the wrapped
 * resize and idle interfaces look it up until forget removes it. Editors without an entry pass
 * straight through to the framework.
 */
#include "EditorScale.h"

#include "desktop/DesktopScale.h"

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace quorl::lv2
{
/** One editor whose host sizes windows in units of several pixels. */
class EditorScale::InHostUnits
{
public:
    InHostUnits (const LV2UI_Resize& hostResize, int units) : host (hostResize), pixelsPerUnit (units) {}

    ~InHostUnits()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // Not copyable: the resize feature carries this object's address, and the display connection
    // is closed once, by the destructor.
    InHostUnits (const InHostUnits&) = delete;
    InHostUnits& operator= (const InHostUnits&) = delete;

    /** What the framework's editor is handed as the host's ui:resize. */
    const LV2UI_Resize* fromEditor() const noexcept { return &editorResize; }

    void watch (LV2UI_Widget editorWindow)
    {
        // A connection of its own, separate from the host's and the framework's. If it cannot be
        // opened, settle does nothing.
        display = XOpenDisplay (nullptr);
        // On X11 the widget pointer carries the window's id, not an address.
        window = static_cast<Window> (reinterpret_cast<std::uintptr_t> (editorWindow));
        settle();
    }

    int pixels (int hostUnits) const noexcept { return hostUnits * pixelsPerUnit; }

    /** Called once the editor's window exists and at every idle. The framework sets its window's
        size hints in pixels right after it asks for a size, so the host is told here, after the
        hints and the window are put in units for its embedding to read; from the next idle on, the
        window is kept at the editor's size in pixels wherever the embedding set it in units. */
    void settle()
    {
        // The size stays 0 until the editor first asks for one, so there is nothing to settle
        // before that.
        if (display == nullptr || window == 0 || width <= 0 || height <= 0)
            return;

        if (hostToBeTold)
        {
            XSizeHints hints {};
            // The flag tells readers of the hints that the width and height fields are filled in.
            hints.flags = USSize;
            hints.width = inUnits (width);
            hints.height = inUnits (height);
            XSetWMNormalHints (display, window, &hints);
            XResizeWindow (display, window, static_cast<unsigned> (inUnits (width)), static_cast<unsigned> (inUnits (height)));
            // Waits until the server has handled the requests. The host reads the window over
            // another connection and could otherwise still find the old size.
            XSync (display, False);
            // Cleared before the call, so that a new request the editor makes while the host
            // resizes is kept for the next idle.
            hostToBeTold = false;
            host.ui_resize (host.handle, inUnits (width), inUnits (height));
            return;
        }

        XWindowAttributes attributes {};
        // The call returns 0 when it fails. Comparing sizes first avoids a resize request at every
        // idle.
        if (XGetWindowAttributes (display, window, &attributes) != 0
            && (attributes.width != width || attributes.height != height))
        {
            XResizeWindow (display, window, static_cast<unsigned> (width), static_cast<unsigned> (height));
            XSync (display, False);
        }
    }

private:
    // Rounds up so that the host's space is never smaller than the editor: at 2 pixels per unit,
    // 801 pixels become 401 units, which cover 802.
    int inUnits (int count) const noexcept { return (count + pixelsPerUnit - 1) / pixelsPerUnit; }

    // Only records the size and reports success with 0; settle passes it on to the host later.
    static int editorAsks (LV2UI_Feature_Handle handle, int newWidth, int newHeight)
    {
        auto& self = *static_cast<InHostUnits*> (handle);
        self.width = newWidth;
        self.height = newHeight;
        self.hostToBeTold = true;
        return 0;
    }

    const LV2UI_Resize host;
    const int pixelsPerUnit;
    const LV2UI_Resize editorResize { this, editorAsks };
    int width = 0, height = 0;
    bool hostToBeTold = false;
    Display* display = nullptr;
    Window window = 0;
};

namespace
{
    // Every editor of this library in the process whose host counts in units, each made, idled and
    // ended on its host's UI thread.
    std::map<LV2UI_Handle, std::unique_ptr<EditorScale::InHostUnits>>& editorsInHostUnits()
    {
        static std::map<LV2UI_Handle, std::unique_ptr<EditorScale::InHostUnits>> editors;
        return editors;
    }

    // Returns null for an editor whose host needs no translation, which callers take as the sign
    // to pass sizes through unchanged.
    EditorScale::InHostUnits* inHostUnits (LV2UI_Handle editor)
    {
        const auto& editors = editorsInHostUnits();
        const auto found = editors.find (editor);
        return found != editors.end() ? found->second.get() : nullptr;
    }

    const void* featureData (const std::vector<LV2_Feature>& features, const char* uri)
    {
        for (const auto& f : features)
            if (std::strcmp (f.URI, uri) == 0)
                return f.data;
        return nullptr;
    }

    // GTK 3 counts its windows' sizes in units of GDK_SCALE pixels; GTK 2 (Ardour's) and Qt count pixels.
    bool hostIsGtk3()
    {
        // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking
        // never loads it. A handle obtained this way adds a reference, which dlclose gives back.
        auto* gtk = dlopen ("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (gtk != nullptr)
            dlclose (gtk);
        return gtk != nullptr;
    }

    std::optional<int> gdkScale()
    {
        const auto* text = std::getenv ("GDK_SCALE");
        if (text == nullptr || *text == '\0')
            return std::nullopt;
        char* end = nullptr;
        const auto value = std::strtol (text, &end, 10);
        // The whole text must be a number from 1 to 16: "2" is taken, while "1.5" stops at the
        // point and counts as not set.
        if (*end != '\0' || value < 1 || value > 16)
            return std::nullopt;
        return static_cast<int> (value);
    }
} // namespace

EditorScale::Desktop EditorScale::ofThisDesktop()
{
    const auto announced = desktop::readDesktopScale();
    // The environment variable wins over the announced window scaling factor, and 1 is used when
    // neither is there.
    const auto gtkUnits = gdkScale().value_or (announced.windowScalingFactor.value_or (1));
    Desktop desktop;
    // The larger of the two scales is used, held between 1 and 4. With a dpi scale of 1.5 and
    // GDK_SCALE at 2, the editor draws at 2, and a GTK 3 host counts 2 pixels per unit while
    // others count 1.
    desktop.whole = std::clamp (std::max (announced.dpi.value_or (1.0), double (gtkUnits)), 1.0, 4.0);
    desktop.pixelsPerUnit = hostIsGtk3() ? gtkUnits : 1;
    return desktop;
}

EditorScale::EditorScale (const std::vector<LV2_Feature>& hostFeatures, Desktop desktop)
    : translated (hostFeatures)
{
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (hostFeatures, LV2_URID__map));
    const auto* hostOptions = static_cast<const LV2_Options_Option*> (featureData (hostFeatures, LV2_OPTIONS__options));
    const auto* hostResize = static_cast<const LV2UI_Resize*> (featureData (hostFeatures, LV2_UI__resize));

    // Without the host's URID map no option key can be named, so the features then go on as they
    // came.
    if (map != nullptr && (desktop.whole != 1.0 || desktop.pixelsPerUnit != 1))
    {
        const auto scaleKey = map->map (map->handle, LV2_UI__scaleFactor);
        for (auto* o = hostOptions; o != nullptr && o->key != 0; ++o)
        {
            if (o->key == scaleKey)
                desktop = {}; // the host says how it scales
            options.push_back (*o);
        }

        if (desktop.whole != 1.0)
        {
            scaleFactor = static_cast<float> (desktop.whole);
            // The option points at the member, not at a local, because the framework reads it
            // through this pointer after the block ends.
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, scaleKey, sizeof (float), map->map (map->handle, LV2_ATOM__Float), &scaleFactor });
            // An entry with key 0 ends the array, just as it ends the loop above.
            options.push_back ({});
            // The host's own options entry goes first, so that the list holds a single one. Its
            // options are not lost, having been copied above.
            translated.erase (std::remove_if (translated.begin(), translated.end(),
                                              [] (const LV2_Feature& f) { return std::strcmp (f.URI, LV2_OPTIONS__options) == 0; }),
                              translated.end());
            // The data pointer is taken after the last push_back, since growing the vector could
            // move its storage.
            translated.push_back ({ LV2_OPTIONS__options, options.data() });
        }

        if (desktop.pixelsPerUnit != 1 && hostResize != nullptr && hostResize->ui_resize != nullptr)
        {
            units = std::make_unique<InHostUnits> (*hostResize, desktop.pixelsPerUnit);
            for (auto& f : translated)
                if (std::strcmp (f.URI, LV2_UI__resize) == 0)
                    f.data = const_cast<LV2UI_Resize*> (units->fromEditor());
        }
    }

    // Built only when the features are final: the list holds pointers into that vector, and adding
    // or erasing entries afterwards could leave them dangling. The null pointer ends the list, as
    // LV2 expects.
    for (auto& f : translated)
        list.push_back (&f);
    list.push_back (nullptr);
}

// Defined here, where InHostUnits is a complete type, as deleting one through its unique_ptr
// requires.
EditorScale::~EditorScale() = default;

void EditorScale::keepFor (LV2UI_Handle editor, LV2UI_Widget window)
{
    if (editor == nullptr || window == nullptr || units == nullptr)
        return;
    units->watch (window);
    // Only the owning pointer moves; the object stays at its address, which the framework was
    // given in the resize feature. This leaves units null, so a second call returns early.
    editorsInHostUnits()[editor] = std::move (units);
}

// Erasing the entry destroys the translator and closes its display connection. An unknown handle
// is simply ignored.
void EditorScale::forget (LV2UI_Handle editor) { editorsInHostUnits().erase (editor); }

const void* EditorScale::interfaceFor (const char* uri, const void* frameworks)
{
    if (frameworks == nullptr)
        return nullptr;

    if (std::strcmp (uri, LV2_UI__resize) == 0)
    {
        // Static because a lambda without captures, needed for a plain C function pointer, can
        // reach it only that way. It keeps the pointer from the first call that gets here.
        static const LV2UI_Resize* framework = static_cast<const LV2UI_Resize*> (frameworks);
        static const LV2UI_Resize ours { nullptr, [] (LV2UI_Feature_Handle editor, int width, int height)
        {
            if (auto* scaled = inHostUnits (editor))
                return framework->ui_resize (editor, scaled->pixels (width), scaled->pixels (height));
            return framework->ui_resize (editor, width, height);
        } };
        return &ours;
    }

    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
    {
        static const LV2UI_Idle_Interface* framework = static_cast<const LV2UI_Idle_Interface*> (frameworks);
        static const LV2UI_Idle_Interface ours { [] (LV2UI_Handle editor)
        {
            // The framework idles first, so a size it asks for during this call is settled
            // straight after it. Its result is returned unchanged.
            const auto result = framework->idle (editor);
            if (auto* scaled = inHostUnits (editor))
                scaled->settle();
            return result;
        } };
        return &ours;
    }

    return frameworks;
}
} // namespace quorl::lv2
