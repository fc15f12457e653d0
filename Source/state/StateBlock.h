#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quorl
{
/** Reads the XML document out of a host state block: the "VC2!" magic, a little-endian length and
    that many bytes of UTF-8 text (cut at the data's end or at a zero byte), read as untrusted XML.
    Null for anything unusable. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);
} // namespace quorl
