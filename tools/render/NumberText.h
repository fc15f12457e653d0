#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace quorl::render
{
/** A plain decimal number ("-3", "0.25", "1e-3"), the whole text and finite; nothing else. */
std::optional<double> parseNumber (const juce::String& text);

/** The shortest text that reads back as the same float: 0.58f is "0.58", -18.0f is "-18". */
juce::String numberText (float value);
} // namespace quorl::render
