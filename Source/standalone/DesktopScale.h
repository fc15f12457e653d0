#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quorl::standalone
{
/** The scale the desktop asks of applications through its XSETTINGS manager ("Xft/DPI" over 96
    dots per inch), fractional ones such as 150 % included; nothing when no manager says so. */
std::optional<double> readDesktopScale();

/** An integer setting from the XSETTINGS manager's property, which another program wrote and so is
    read with every length checked. */
std::optional<int> findXSettingsInteger (const unsigned char* data, size_t size, std::string_view name);
} // namespace quorl::standalone
