#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace quorl::test
{
/** Strings kept alive beside the null-terminated array of pointers that posix_spawn takes for its
    arguments and its environment. Plain C++, so the program that must not link JUCE can use it. */
class CStrings
{
public:
    explicit CStrings (std::vector<std::string> stringsToKeep) : strings (std::move (stringsToKeep))
    {
        for (auto& text : strings)
            pointers.push_back (text.data());
        pointers.push_back (nullptr);
    }

    CStrings (const CStrings&) = delete;
    CStrings& operator= (const CStrings&) = delete;

    char* const* get() const noexcept { return pointers.data(); }

    /** The caller's environment with `entries` ("NAME=value") added, each replacing any inherited
        variable of the same name. */
    static CStrings environmentWith (const std::vector<std::string>& entries)
    {
        const auto nameOf = [] (const std::string& entry) { return entry.substr (0, entry.find ('=') + 1); };
        std::vector<std::string> all;
        for (auto** variable = environ; *variable != nullptr; ++variable)
        {
            bool replaced = false;
            for (const auto& entry : entries)
                replaced = replaced || nameOf (entry) == nameOf (*variable);
            if (! replaced)
                all.emplace_back (*variable);
        }
        all.insert (all.end(), entries.begin(), entries.end());
        return CStrings (std::move (all));
    }

private:
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};
} // namespace quorl::test
