/*
 * Walks the events of an atom sequence, and the objects inside them, by the sizes they declare,
 * and finds how far those sizes stay inside their containers. One private walk yields the length
 * of the whole part; the yes-or-no check compares that with the declared length, and the copying
 * template stops there. Number atoms are read by a separate method that matches type and size.
 */
#include "AtomBounds.h"

#include <lv2/atom/util.h>


namespace quorl::lv2
{
namespace
{
    LV2_URID mapped (const LV2_URID_Map& map, const char* uri) { return map.map (map.handle, uri); }

    // Values nest objects only as deep as a host's messages do; deeper ones are not ours to read.
    constexpr int deepestObject = 8;
} // namespace

// Each type is mapped once here, so the checks compare integers and need no call to the host.
AtomBounds::AtomBounds (const LV2_URID_Map& map)
    : sequenceType (mapped (map, LV2_ATOM__Sequence)), objectType (mapped (map, LV2_ATOM__Object)),
      blankType (mapped (map, LV2_ATOM__Blank)), intType (mapped (map, LV2_ATOM__Int)),
      longType (mapped (map, LV2_ATOM__Long)), floatType (mapped (map, LV2_ATOM__Float)),
      doubleType (mapped (map, LV2_ATOM__Double))
{
}

// Anything but an object passes at once: the caller has already checked that its size fits. An
// object at depth 8 is still read, one at depth 9 fails.
bool AtomBounds::isWholeObject (const LV2_Atom& atom, int depth) const noexcept
{
    if (atom.type != objectType && atom.type != blankType)
        return true;
    if (depth > deepestObject || atom.size < sizeof (LV2_Atom_Object_Body))
        return false;

    // Properties follow the object's id and type, each a key, a context and an atom, padded to 8.
    const auto* body = reinterpret_cast<const uint8_t*> (&atom + 1);
    // The last property may lack its padding. An object of 28 bytes with one int property starts
    // at 8, finds 4 value bytes in the 20 left after a 16-byte header, and steps to 32, which ends
    // the loop.
    for (uint32_t at = sizeof (LV2_Atom_Object_Body); at < atom.size;)
    {
        const auto left = atom.size - at;
        if (left < sizeof (LV2_Atom_Property_Body))
            return false;
        const auto& property = *reinterpret_cast<const LV2_Atom_Property_Body*> (body + at);
        // The header was checked against what is left, so the subtraction cannot wrap. The size
        // test must come before the recursion, which reads the value's body.
        if (property.value.size > left - sizeof (LV2_Atom_Property_Body) || ! isWholeObject (property.value, depth + 1))
            return false;
        at += uint32_t (sizeof (LV2_Atom_Property_Body)) + padded (property.value.size);
    }
    return true;
}

uint32_t AtomBounds::wholeLength (const LV2_Atom_Sequence& sequence) const noexcept
{
    if (sequence.atom.type != sequenceType || sequence.atom.size < sizeof (LV2_Atom_Sequence_Body))
        return 0;

    const auto length = sequence.atom.size - uint32_t (sizeof (LV2_Atom_Sequence_Body));
    const auto* events = reinterpret_cast<const uint8_t*> (&sequence.body + 1);
    uint32_t at = 0;
    while (at < length)
    {
        const auto left = length - at;
        if (left < sizeof (LV2_Atom_Event))
            break;
        const auto& event = *reinterpret_cast<const LV2_Atom_Event*> (events + at);
        if (event.body.size > left - sizeof (LV2_Atom_Event) || ! isWholeObject (event.body, 1))
            break;
        // A final event without padding still counts as whole: with 19 bytes left and a 3-byte
        // body, the step is 19, not 24.
        at += std::min (left, uint32_t (sizeof (LV2_Atom_Event)) + padded (event.body.size));
    }
    return at;
}

bool AtomBounds::isWhole (const LV2_Atom_Sequence& sequence) const noexcept
{
    // The type and size are tested again because a length of 0 is returned both for a bad sequence
    // and for an empty one, and the empty one is whole.
    return sequence.atom.type == sequenceType && sequence.atom.size >= sizeof (LV2_Atom_Sequence_Body)
        && wholeLength (sequence) == sequence.atom.size - sizeof (LV2_Atom_Sequence_Body);
}

// On failure the value is left as it was. A 64-bit integer beyond 2^53 may be rounded.
bool AtomBounds::readNumber (const LV2_Atom* atom, double& value) const noexcept
{
    if (atom == nullptr)
        return false;
    const auto* body = LV2_ATOM_BODY_CONST (atom);
    if (atom->type == floatType && atom->size == sizeof (float))
        value = double (*static_cast<const float*> (body));
    else if (atom->type == doubleType && atom->size == sizeof (double))
        value = *static_cast<const double*> (body);
    else if (atom->type == intType && atom->size == sizeof (int32_t))
        value = double (*static_cast<const int32_t*> (body));
    else if (atom->type == longType && atom->size == sizeof (int64_t))
        value = double (*static_cast<const int64_t*> (body));
    else
        return false;
    return true;
}
} // namespace quorl::lv2
