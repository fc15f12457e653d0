/*
 * Parses with std::from_chars, which ignores the locale, and refuses whatever it leaves unread.
 */
#include "LocaleFreeNumber.h"

#include <charconv>
#include <cmath>

namespace quorl
{
std::optional<double> parseLocaleFreeNumber (std::string_view text)
{
    // from_chars takes a leading '-' but not a '+'.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix (1);

    double number = 0.0;
    const auto* last = text.data() + text.size();
    const auto [end, error] = std::from_chars (text.data(), last, number);
    // "0.5x" stops before the end; "inf" parses, so only the finite check refuses it.
    if (error != std::errc() || end != last || ! std::isfinite (number))
        return std::nullopt;

    return number;
}
} // namespace quorl
