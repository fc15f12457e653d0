#pragma once

#include <juce_core/juce_core.h>

namespace quorl
{
/** Nothing this plug-in writes nests deeper than 2; the framework's recursive parser overflows the
    stack somewhere in the tens of thousands, sooner on a host thread with a small stack. */
constexpr int maxXmlNestingDepth = 256;

/** True when `document` (its XML declaration already removed) is plain XML with no element
    deeper than level `maxDepth`, the root's level being 1: comments before the root element, then the root with quoted
    attributes, text, comments, CDATA sections, the five named entities and character references.
    Anything else is refused rather than guessed at, so that the depth measured here is exactly
    how deep the framework's parser would descend. Content after the root element is not read,
    as the parser ignores it too. */
bool isPlainXmlWithinDepth (const juce::String& document, int maxDepth = maxXmlNestingDepth);
} // namespace quorl
