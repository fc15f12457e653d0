#include "NumberText.h"

#include <state/LocaleFreeNumber.h>

#include <charconv>
#include <regex>

namespace quorl::render
{
std::optional<double> parseNumber (const juce::String& text)
{
    // Kept to what both this and the plug-in's own text parsing read alike: no hex, no inf.
    static const std::regex decimal { R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)" };
    const auto trimmed = text.trim().toStdString();

    if (! std::regex_match (trimmed, decimal))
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
