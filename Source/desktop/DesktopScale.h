#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quorl::desktop
{
/** How the desktop's XSETTINGS manager asks applications to scale; nothing where it says nothing. */
struct DesktopScale
{
    /** Everything drawn: "Xft/DPI" over 96 dots per inch, fractional ones such as 150 % included. */
    std::optional<double> dpi;
    /** How many pixels a unit of GTK's window sizes spans: "Gdk/WindowScalingFactor". */
    std::optional<int> windowScalingFactor;
};

DesktopScale readDesktopScale();

/** An integer setting from the XSETTINGS manager's property, which another program wrote and so is
    read with every length checked. */
std::optional<int> findXSettingsInteger (const unsigned char* data, size_t size, std::string_view name);
} // namespace quorl::desktop
