/*
 * Screens XML text before parsing, with the leading declaration set aside so that its own "<?"
 * doesn't count.
 */
#include "UntrustedXml.h"

namespace quorl
{
namespace
{
    juce::String withoutXmlDeclaration (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        if (! trimmed.startsWith ("<?xml"))
            return trimmed;

        const auto end = trimmed.indexOf ("?>");
        // An unclosed declaration stays in the text, so the caller's "<?" check refuses it.
        return end < 0 ? trimmed : trimmed.substring (end + 2);
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    const auto body = withoutXmlDeclaration (text);

    if (body.contains ("<?") || body.containsIgnoreCase ("<!DOCTYPE"))
        return {};

    return juce::parseXML (text);
}
} // namespace quorl
