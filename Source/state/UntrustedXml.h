#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace quorl
{
/** True when `size` bytes are well-formed UTF-8: every lead byte followed by exactly its
    continuation bytes, no overlong forms, surrogates or code points past U+10FFFF. Stricter than
    the framework's own check, which lets a lead byte pair with a byte that is not a continuation;
    its string code then steps past the end of such text. */
bool isStrictUtf8 (const char* bytes, size_t size) noexcept;

/** Parses XML that came from outside (a host's state, a preset file) without ever reaching the
    framework parser's failure modes. The bytes are read up to the first zero byte, as UTF-16 after
    its byte-order mark or else as UTF-8, which must be well-formed. Refused as well, because the
    parser would loop forever or overflow the stack on them, and nothing this plug-in writes uses
    them: processing instructions besides the leading XML declaration, and document type
    declarations (whose entities can expand into themselves), and elements nested deeper than
    the parser's recursion can take. Null for anything refused or
    unreadable. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const void* bytes, size_t size);
} // namespace quorl
