/*
 * Finds and unpacks blocks made of four magic bytes, a four-byte length and XML text. The header
 * is checked before the length is read.
 */
#include "StateBlock.h"

#include "UntrustedXml.h"

#include <algorithm>
#include <cstring>

namespace quorl
{
namespace
{
    // What the framework's copyXmlToBinary writes before the length.
    constexpr char magic[] = "VC2!";
    // Leaves out the literal's terminating zero: 5 - 1 = 4.
    constexpr size_t magicSize = sizeof (magic) - 1;
    constexpr int headerSize = 8;
} // namespace

bool startsWithStateBlock (const void* data, size_t sizeInBytes) noexcept
{
    // Exactly 8 bytes is refused, since no text would follow.
    return data != nullptr && sizeInBytes > size_t (headerSize) && std::memcmp (data, magic, magicSize) == 0;
}

const char* findStateBlock (const char* begin, const char* end) noexcept
{
    // Matches the magic alone, not the length.
    return std::search (begin, end, magic, magic + magicSize);
}

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0 || ! startsWithStateBlock (data, static_cast<size_t> (sizeInBytes)))
        return {};

    const auto* bytes = static_cast<const char*> (data);

    // A length of 2^31 or more turns negative and is refused.
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return {};

    // A length of 500 in a 108-byte block reads 100.
    const auto available = juce::jmin (length, sizeInBytes - headerSize);
    return parseUntrustedXml (bytes + headerSize, static_cast<size_t> (available));
}
} // namespace quorl
