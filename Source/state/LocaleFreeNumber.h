#pragma once

#include <optional>
#include <string_view>

namespace quorl
{
/** Reads a whole text as one finite decimal number ("0.32", "-18", "+1e-3"), with a dot for the
    decimal point whatever the process's locale: hosts run in the user's locale, and a German or
    French one makes the C library read "0.32" as 0. Nothing else may surround the number. */
std::optional<double> parseLocaleFreeNumber (std::string_view text);
} // namespace quorl
