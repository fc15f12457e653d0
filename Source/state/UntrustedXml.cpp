/*
 * Turns bytes from outside into an XML tree, or into null when a check on the way fails.
 * parseUntrustedXml decodes the bytes to text, sets the XML declaration aside, then searches and
 * scans the rest. The framework's parser comes last, because it is recursive and the nesting has
 * to be measured before it starts.
 */
#include "UntrustedXml.h"

#include "XmlNesting.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace quorl
{
namespace
{
    bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }

    std::optional<juce::String> decodeText (const char* bytes, size_t size)
    {
        // The conversions below take an int length, so a larger size would be cut by the casts.
        if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
            return std::nullopt;

        const auto* u = reinterpret_cast<const unsigned char*> (bytes);
        const auto isUtf16 = size >= 2 && ((u[0] == 0xfe && u[1] == 0xff) || (u[0] == 0xff && u[1] == 0xfe));
        if (isUtf16)
            return juce::String::createStringFromData (bytes, static_cast<int> (size));

        if (size >= 3 && u[0] == 0xef && u[1] == 0xbb && u[2] == 0xbf)
        {
            bytes += 3;
            size -= 3;
        }

        // Without a zero byte the search stops at the end and the size stays as it is.
        size = static_cast<size_t> (std::find (bytes, bytes + size, '\0') - bytes);
        if (! isStrictUtf8 (bytes, size))
            return std::nullopt;

        return juce::String::fromUTF8 (bytes, static_cast<int> (size));
    }

    juce::String withoutXmlDeclaration (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        if (! trimmed.startsWith ("<?xml"))
            return trimmed;

        // An unclosed declaration is left in place, so its <? makes the caller refuse the text.
        const auto end = trimmed.indexOf ("?>");
        return end < 0 ? trimmed : trimmed.substring (end + 2);
    }
} // namespace

bool isStrictUtf8 (const char* bytes, size_t size) noexcept
{
    const auto* u = reinterpret_cast<const unsigned char*> (bytes);

    for (size_t i = 0; i < size;)
    {
        const auto lead = u[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The allowed range of the second byte rules out overlong forms, surrogates and > U+10FFFF.
        size_t extra = 0;
        // E0 80 80 (overlong) fails on low = a0, ED A0 80 (a surrogate) on high = 9f, and F4 90 80
        // 80 (too large) on high = 8f.
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)      extra = 1;
        else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }
        else if (lead == 0xed)                 { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) extra = 2;
        else if (lead == 0xf0)                 { extra = 3; low = 0x90; }
        else if (lead == 0xf4)                 { extra = 3; high = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
        else                                   return false;

        // The length test comes first so that u[i + 1] exists: E2 82 at the end leaves 2 bytes
        // with extra = 2 and is refused.
        if (size - i <= extra || u[i + 1] < low || u[i + 1] > high)
            return false;

        for (size_t k = 2; k <= extra; ++k)
            if (! isContinuation (u[i + k]))
                return false;

        i += extra + 1;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const void* bytes, size_t size)
{
    if (bytes == nullptr)
        return {};

    const auto text = decodeText (static_cast<const char*> (bytes), size);
    if (! text.has_value())
        return {};

    const auto body = withoutXmlDeclaration (*text);
    // These are plain text searches, so <? or <!DOCTYPE is refused even inside a comment or a
    // CDATA section.
    if (body.contains ("<?") || body.containsIgnoreCase ("<!DOCTYPE") || ! isPlainXmlWithinDepth (body))
        return {};

    return juce::parseXML (*text);
}
} // namespace quorl
