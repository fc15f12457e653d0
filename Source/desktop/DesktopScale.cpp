/*
 * Reads the desktop's scaling from the XSETTINGS property on X11. readDesktopScale finds the
 * manager's window, fetches the property as raw bytes and has findXSettingsInteger search them
 * once per setting. A missing display, manager or setting leaves the matching fields empty.
 */
#include "DesktopScale.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace quorl::desktop
{
std::optional<int> findXSettingsInteger (const unsigned char* data, size_t size, std::string_view name)
{
    if (data == nullptr || size < 12)
        return std::nullopt;

    // The first byte gives the byte order of all later numbers. Read as big-endian, the bytes 01
    // 02 give 258.
    const auto bigEndian = data[0] == 1;
    const auto read = [&] (size_t at, int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint32_t> (data[at + static_cast<size_t> (bigEndian ? bytes - 1 - i : i)]) << (8 * i);
        return value;
    };
    // Rounds up to a multiple of four, so 5 becomes 8; 64 bits keep a length near the 32-bit limit
    // from wrapping.
    const auto padded = [] (std::uint64_t length) { return (length + 3) & ~std::uint64_t { 3 }; };

    const auto count = read (8, 4);
    size_t at = 12;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Each advance is checked beforehand, so at never passes size and this subtraction cannot
        // wrap.
        if (size - at < 4)
            return std::nullopt;
        const auto type = data[at];
        const auto nameLength = read (at + 2, 2);
        at += 4;
        if (padded (nameLength) + 4 > size - at)
            return std::nullopt;
        const std::string_view settingName (reinterpret_cast<const char*> (data + at), nameLength);
        at += static_cast<size_t> (padded (nameLength)) + 4; // the name, then the serial of its last change

        std::uint64_t valueLength = 0;
        // An unknown type has no known length, so the search cannot skip it and gives up.
        if (type == 0)
            valueLength = 4;
        else if (type == 1 && size - at >= 4)
            valueLength = 4 + padded (read (at, 4));
        else if (type == 2)
            valueLength = 8;
        else
            return std::nullopt;
        if (valueLength > size - at)
            return std::nullopt;

        if (type == 0 && settingName == name)
            return static_cast<int> (read (at, 4));
        at += static_cast<size_t> (valueLength);
    }
    return std::nullopt;
}

DesktopScale readDesktopScale()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    DesktopScale scale;
    const auto selection = XInternAtom (display, ("_XSETTINGS_S" + std::to_string (DefaultScreen (display))).c_str(), False);
    if (const auto manager = XGetSelectionOwner (display, selection); manager != None)
    {
        const auto property = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, manager, property, 0, 1 << 16, False, property, &type, &format, &items,
                                &remaining, &data) == Success
            && data != nullptr && format == 8)
        {
            // The setting is in 1024ths of a dot per inch: 147456 / 1024 / 96 gives 1.5.
            if (const auto dpi = findXSettingsInteger (data, items, "Xft/DPI"); dpi.has_value() && *dpi > 0)
                scale.dpi = *dpi / 1024.0 / 96.0;
            if (const auto factor = findXSettingsInteger (data, items, "Gdk/WindowScalingFactor"); factor.has_value() && *factor > 0)
                scale.windowScalingFactor = *factor;
        }

        // Xlib allocated the data, and it must be freed even when the format was not the expected
        // one.
        if (data != nullptr)
            XFree (data);
    }

    XCloseDisplay (display);
    return scale;
}
} // namespace quorl::desktop
