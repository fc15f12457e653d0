#include "NumberText.h"

#include <state/LocaleFreeNumber.h>

#include <charconv>
#include <string_view>

namespace quorl::render
{
namespace
{
    /** [+-]?(digits[.digits?]|.digits)([eE][+-]?digits)?, scanned in one pass: a backtracking
        matcher recurses once per character, and a long enough argument overflows the stack. */
    bool isPlainDecimal (std::string_view text)
    {
        size_t at = 0;
        const auto sign = [&] { if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at; };
        const auto digits = [&]
        {
            const auto start = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                ++at;
            return at - start;
        };

        sign();
        auto mantissaDigits = digits();
        if (at < text.size() && text[at] == '.')
        {
            ++at;
            mantissaDigits += digits();
        }
        if (mantissaDigits == 0)
            return false;

        if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
        {
            ++at;
            sign();
            if (digits() == 0)
                return false;
        }

        return at == text.size();
    }
} // namespace

std::optional<double> parseNumber (const juce::String& text)
{
    // Kept to what both this and the plug-in's own text parsing read alike: no hex, no inf.
    const auto trimmed = text.trim().toStdString();
    if (! isPlainDecimal (trimmed))
        return std::nullopt;

    return quorl::parseLocaleFreeNumber (trimmed);
}

juce::String numberText (float value)
{
    char text[32] {};
    const auto result = std::to_chars (std::begin (text), std::end (text), value);
    return juce::String (text, static_cast<size_t> (result.ptr - text));
}
} // namespace quorl::render
