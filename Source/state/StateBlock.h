#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quorl
{
/** Reads the XML document out of a host state block: the "VC2!" magic, a little-endian length and
    that many bytes of UTF-8 text (cut at the data's end or at a zero byte), read as untrusted XML.
    Null for anything unusable. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

/** Whether these bytes open with a state block's magic and length. */
bool startsWithStateBlock (const void* data, size_t sizeInBytes) noexcept;

/** Where the first state block starts inside bytes that frame it (a VST3 client's chunk header
    before it); `end` where there is none. */
const char* findStateBlock (const char* begin, const char* end) noexcept;
} // namespace quorl
