#include "Vst3StateFraming.h"

#include <cstring>

namespace quorl::vst3
{
namespace
{
    /** Reads as the framework's streams read, but fails instead of going past the end. */
    class Bytes
    {
    public:
        Bytes (const uint8_t* begin, size_t count) noexcept : data (begin), size (count) {}

        size_t left() const noexcept { return size - position; }

        bool skip (size_t count) noexcept
        {
            if (count > left())
                return false;
            position += count;
            return true;
        }

        bool byte (uint8_t& value) noexcept
        {
            if (left() < 1)
                return false;
            value = data[position++];
            return true;
        }

        bool bigEndian32 (uint32_t& value) noexcept
        {
            if (left() < 4)
                return false;
            const auto* p = data + position;
            value = (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | uint32_t (p[3]);
            position += 4;
            return true;
        }

        /** OutputStream::writeCompressedInt's form: a byte with the count of little-endian bytes
            that follow (at most 4) and the sign in its top bit. */
        bool compressedInt (int64_t& value) noexcept
        {
            uint8_t head = 0;
            if (! byte (head))
                return false;
            const auto count = head & 0x7f;
            if (count > 4 || left() < size_t (count))
                return false;
            uint32_t magnitude = 0;
            for (int i = 0; i < count; ++i)
                magnitude |= uint32_t (data[position++]) << (8 * i);
            value = (head & 0x80) != 0 ? -int64_t (int32_t (magnitude)) : int64_t (int32_t (magnitude));
            return true;
        }

        /** A zero-terminated string; false when no zero comes before the end. Says whether it was empty. */
        bool string (bool& empty) noexcept
        {
            const auto* start = data + position;
            const auto* zero = static_cast<const uint8_t*> (std::memchr (start, 0, left()));
            if (zero == nullptr)
                return false;
            empty = zero == start;
            position += size_t (zero - start) + 1;
            return true;
        }

    private:
        const uint8_t* data;
        size_t size, position = 0;
    };

    // The framework's own trailer is one tree holding one property, so a few levels are plenty.
    constexpr int deepestNesting = 16;


    bool readsVar (Bytes& in, int depth) noexcept;

    /** ValueTree::readFromStream, step by step: every count must fit in what is left, since the
        reader allocates for it before reading, and every level counts against the depth. */
    bool readsTree (Bytes& in, int depth) noexcept
    {
        if (depth > deepestNesting)
            return false;

        bool emptyType = false;
        if (! in.string (emptyType))
            return false;
        if (emptyType)
            return true; // the reader stops here with an empty tree

        int64_t properties = 0;
        if (! in.compressedInt (properties))
            return false;
        if (properties < 0)
            return true; // the reader stops here too
        if (uint64_t (properties) > in.left())
            return false;
        for (int64_t i = 0; i < properties; ++i)
        {
            bool emptyName = false;
            if (! in.string (emptyName) || ! readsVar (in, depth + 1))
                return false;
        }

        int64_t children = 0;
        if (! in.compressedInt (children) || (children > 0 && uint64_t (children) > in.left()))
            return false;
        for (int64_t i = 0; i < children; ++i)
            if (! readsTree (in, depth + 1))
                return false;
        return true;
    }

    /** var::readFromStream: a size, a marker and the value. */
    bool readsVar (Bytes& in, int depth) noexcept
    {
        if (depth > deepestNesting)
            return false;

        int64_t declared = 0;
        if (! in.compressedInt (declared))
            return false;
        if (declared <= 0)
            return true;

        uint8_t marker = 0;
        if (! in.byte (marker))
            return false;
        const auto rest = uint64_t (declared - 1);
        switch (marker)
        {
            case 1: return in.skip (4);                 // int
            case 2: case 3: return true;                // true, false
            case 4: case 6: return in.skip (8);         // double, int64
            case 7:                                     // array
            {
                int64_t items = 0;
                if (! in.compressedInt (items) || (items > 0 && uint64_t (items) > in.left()))
                    return false;
                for (int64_t i = 0; i < items; ++i)
                    if (! readsVar (in, depth + 1))
                        return false;
                return true;
            }
            default: return rest <= in.left() && in.skip (size_t (rest)); // text, binary and unknown kinds
        }
    }

    constexpr char trailerMark[] = "JUCEPrivateData";
    constexpr size_t markSize = sizeof (trailerMark) - 1;

    /** What the client does with the bytes it ends up with: a trailer ending in the mark holds a
        64-bit size, the tree before it and, before that, 8 zero bytes after the processor's block. */
    bool trailerIsReadable (const uint8_t* data, size_t size) noexcept
    {
        if (size < markSize + 8)
            return true; // too short for the client to look for a trailer

        // The client reads the mark as UTF-8 text up to the end, and reads on past the end after a
        // lead byte: none may stand where a sequence would run out of the buffer.
        for (size_t i = size - 3; i < size; ++i)
            if (data[i] >= 0xc0)
                return false;

        if (std::memcmp (data + size - markSize, trailerMark, markSize) != 0)
            return true; // no trailer: the whole is the processor's

        uint64_t treeSize = 0;
        for (size_t i = 0; i < 8; ++i)
            treeSize |= uint64_t (data[size - markSize - 8 + i]) << (8 * i);
        const auto room = size - markSize - 8;
        if (treeSize > room || room - treeSize < 8)
            return false; // the client would subtract past the start
        if (treeSize == 0)
            return true;

        Bytes tree (data + room - treeSize, size_t (treeSize));
        return readsTree (tree, 1);
    }

    constexpr uint32_t fourChars (const char (&text)[5])
    {
        return (uint32_t (uint8_t (text[0])) << 24) | (uint32_t (uint8_t (text[1])) << 16)
             | (uint32_t (uint8_t (text[2])) << 8) | uint32_t (uint8_t (text[3]));
    }
} // namespace

bool frameworkCanReadState (const uint8_t* data, size_t size) noexcept
{
    if (data == nullptr)
        return size == 0;

    // The client first tries the state as a VST2 bank (the SDK's tryVst2StateLoad), and takes the
    // bytes whole where that reading finds no bank. The SDK takes a read that meets the end for a
    // success and goes on with a value it never read, so a state ending inside that header is refused.
    Bytes in (data, size);
    uint32_t id = 0, bankSize = 0, magic = 0, bankVersion = 0;
    if (! in.bigEndian32 (id))
        return false;
    if (id == fourChars ("VstW") && ! (in.skip (12) && in.bigEndian32 (id)))
        return false;
    if (id != fourChars ("CcnK"))
        return trailerIsReadable (data, size);
    if (! (in.bigEndian32 (bankSize) && in.bigEndian32 (magic)))
        return false;
    if (magic == fourChars ("FxBk"))
        return false; // a bank of VST2 programs, which this plug-in never wrote and the SDK sizes by trust
    if (magic != fourChars ("FBCh"))
        return trailerIsReadable (data, size);

    // version, plug-in id, plug-in version, program count; a current program and 124 reserved
    // bytes from version 1 on; then the chunk's size and the chunk.
    if (! (in.bigEndian32 (bankVersion) && in.skip (12)) || (int32_t (bankVersion) >= 1 && ! in.skip (128)))
        return false;
    uint32_t chunkSize = 0;
    if (! in.bigEndian32 (chunkSize))
        return false;
    if (chunkSize == 0)
        return trailerIsReadable (data, size);
    if (chunkSize > in.left())
        return false; // the SDK would allocate the declared size before finding it is not there
    return trailerIsReadable (data + (size - in.left()), chunkSize);
}
} // namespace quorl::vst3
