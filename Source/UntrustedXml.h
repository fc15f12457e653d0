#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quorl
{
/** Parses XML that came from outside (a host's state, a preset file) without ever reaching the
    framework parser's two failure modes:
    - a processing instruction inside an element followed by text makes it loop forever;
    - a document type declaration lets entities expand into themselves (stack overflow) or into
      the same looping pattern.
    Neither appears in anything this plug-in writes, so such text is refused: null, like any other
    unreadable document. The leading XML declaration is allowed. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);
} // namespace quorl
