#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quorl::lv2
{
/** Checks that what a host sends on the atom input lies where it says: every event inside the
    sequence, every object inside its event and every property inside its object (objects within
    objects too, a few levels down). The framework's client and our own readers walk these by the
    sizes they declare, so a sequence that fails is cut before its first bad event. */
class AtomBounds
{
public:
    explicit AtomBounds (const LV2_URID_Map& map);

    /** Whether every event of the sequence is whole. */
    bool isWhole (const LV2_Atom_Sequence& sequence) const noexcept;

    /** Copies the sequence's events that `keep` takes into `into`, which has `room` bytes after its
        atom header, up to the first event that is not whole or does not fit. */
    template <typename Keep>
    void copyWholePart (const LV2_Atom_Sequence& sequence, LV2_Atom_Sequence& into, uint32_t room, Keep&& keep) const noexcept
    {
        into.atom.type = sequenceType;
        into.atom.size = sizeof (LV2_Atom_Sequence_Body);
        into.body = sequence.atom.size >= sizeof (LV2_Atom_Sequence_Body) ? sequence.body : LV2_Atom_Sequence_Body { 0, 0 };
        if (room < sizeof (LV2_Atom_Sequence_Body))
            return;

        const auto* events = reinterpret_cast<const uint8_t*> (&sequence.body + 1);
        auto* copied = reinterpret_cast<uint8_t*> (&into.body + 1);
        const auto whole = wholeLength (sequence);
        const auto space = room - uint32_t (sizeof (LV2_Atom_Sequence_Body));
        uint32_t used = 0;
        for (uint32_t at = 0; at < whole;)
        {
            const auto& event = *reinterpret_cast<const LV2_Atom_Event*> (events + at);
            const auto size = std::min (whole - at, uint32_t (sizeof (LV2_Atom_Event)) + padded (event.body.size));
            if (keep (event))
            {
                if (size > space - used)
                    break;
                std::memcpy (copied + used, events + at, size);
                used += size;
            }
            at += size;
        }
        into.atom.size += used;
    }

    /** A number atom's value, when it is one of the four number types with the size that type has. */
    bool readNumber (const LV2_Atom* atom, double& value) const noexcept;

    static uint32_t padded (uint32_t size) noexcept { return (size + 7u) & ~7u; }

private:
    /** Bytes from the start of the sequence's events up to the end of its last whole event. */
    uint32_t wholeLength (const LV2_Atom_Sequence& sequence) const noexcept;
    bool isWholeObject (const LV2_Atom& atom, int depth) const noexcept;

    const LV2_URID sequenceType, objectType, blankType, intType, longType, floatType, doubleType;
};
} // namespace quorl::lv2
