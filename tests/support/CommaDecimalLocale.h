#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

namespace quorl::test
{
/** Puts this process, and the programs it starts, in a German locale, whose decimal separator is
    a comma, as GTK and Qt hosts do on such a desktop; restores the C locale afterwards.
    scripts/bootstrap.sh makes the locale; `active()` is false when it is missing. */
class CommaDecimalLocale
{
public:
    static constexpr const char* name = "de_DE.UTF-8";

    CommaDecimalLocale()
    {
        ::setenv ("LC_ALL", name, 1);
        entered = std::setlocale (LC_ALL, name) != nullptr && std::string (std::localeconv()->decimal_point) == ",";
    }

    ~CommaDecimalLocale()
    {
        ::unsetenv ("LC_ALL");
        std::setlocale (LC_ALL, "C");
    }

    CommaDecimalLocale (const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator= (const CommaDecimalLocale&) = delete;

    bool active() const { return entered; }

private:
    bool entered = false;
};
} // namespace quorl::test
