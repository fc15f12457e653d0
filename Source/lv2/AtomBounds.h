#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>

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

    /** Copies the sequence into `into`, which has `room` bytes after its atom header, up to its first
        event that is not whole or does not fit. */
    void copyWholePart (const LV2_Atom_Sequence& sequence, LV2_Atom_Sequence& into, uint32_t room) const noexcept;

    /** A number atom's value, when it is one of the four number types with the size that type has. */
    bool readNumber (const LV2_Atom* atom, double& value) const noexcept;

private:
    /** Bytes from the start of the sequence's events up to the end of its last whole event. */
    uint32_t wholeLength (const LV2_Atom_Sequence& sequence) const noexcept;
    bool isWholeObject (const LV2_Atom& atom, int depth) const noexcept;

    const LV2_URID sequenceType, objectType, blankType, intType, longType, floatType, doubleType;
};
} // namespace quorl::lv2
