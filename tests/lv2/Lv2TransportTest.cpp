// The LV2 entry point's reading of what a host sends on the atom input: every atom within its size,
// every event within the sequence, and the transport's position kept sensible whatever the reports say.

#include "lv2/AtomBounds.h"
#include "lv2/Lv2Transport.h"

#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
using quorl::lv2::AtomBounds;
using quorl::lv2::Lv2Transport;

// Keeps the arithmetic simple: 48000 samples are one beat at 60 BPM, and 24000 are one beat at 120
// BPM.
constexpr double sampleRate = 48000.0;

// Stands in for the host's URI mapping. The feature holds a pointer to this object, so a UridMap
// has to stay where it was built while anything uses the feature.
struct UridMap
{
    UridMap() : feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } } {}

    LV2_URID map (const std::string& uri)
    {
        // emplace leaves an existing entry alone, so a URI keeps its number. Numbering starts at 1
        // because LV2 reserves 0 as no URID.
        const auto found = urids.emplace (uri, LV2_URID (urids.size() + 1));
        return found.first->second;
    }

    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map feature;
};

/** A sequence forged by `write`, copied into a buffer exactly its size, so that any read past its
    end is a read past the allocation. */
std::vector<uint8_t> sequenceOf (UridMap& urids, const std::function<void (LV2_Atom_Forge&)>& write)
{
    std::vector<uint8_t> room (1 << 14);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &urids.feature);
    lv2_atom_forge_set_buffer (&forge, room.data(), room.size());
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head (&forge, &frame, 0);
    write (forge);
    lv2_atom_forge_pop (&forge, &frame);
    // An atom's size counts its body only, so the header is added. An empty sequence has a body of
    // 8 bytes and gives a vector of 16.
    const auto size = sizeof (LV2_Atom) + reinterpret_cast<const LV2_Atom*> (room.data())->size;
    return { room.begin(), room.begin() + std::ptrdiff_t (size) };
}

// A view into the vector, not a copy. Passing a temporary vector works within a single call,
// because the temporary lives until the end of that full expression.
const LV2_Atom_Sequence& asSequence (const std::vector<uint8_t>& bytes) { return *reinterpret_cast<const LV2_Atom_Sequence*> (bytes.data()); }

/** One time:Position at `frame` in the block, with these numbers as doubles. */
void position (LV2_Atom_Forge& forge, UridMap& urids, int64_t frame, const std::vector<std::pair<const char*, double>>& numbers)
{
    // The forge appends in call order: an event is its time stamp followed by its atom, and each
    // key is followed by its value.
    lv2_atom_forge_frame_time (&forge, frame);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_TIME__Position));
    for (const auto& [key, value] : numbers)
    {
        lv2_atom_forge_key (&forge, urids.map (key));
        lv2_atom_forge_double (&forge, value);
    }
    lv2_atom_forge_pop (&forge, &object);
}

// Needs a transport that already has a block start with a position; both are dereferenced
// unchecked.
double ppqOf (const Lv2Transport& transport) { return *transport.blockStart()->getPpqPosition(); }

// The beat beside the damaged tempo must still be read, so one bad property does not discard the
// report.
TEST (Lv2Atoms, ANumberIsReadOnlyWithTheSizeOfItsType)
{
    UridMap urids;
    // A tempo that says it is a double and holds nothing, last in the host's buffer.
    const auto bytes = sequenceOf (urids, [&] (LV2_Atom_Forge& forge)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beat));
        lv2_atom_forge_double (&forge, 2.0);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerMinute));
        // Writes only an atom header, with size 0. Reading a double here would take eight bytes
        // beyond the vector.
        lv2_atom_forge_atom (&forge, 0, urids.map (LV2_ATOM__Double));
        lv2_atom_forge_pop (&forge, &object);
    });

    Lv2Transport transport (urids.feature, sampleRate);
    transport.readBlock (asSequence (bytes), 512);
    ASSERT_TRUE (transport.blockStart().has_value());
    EXPECT_EQ (*transport.blockStart()->getBpm(), 120.0) << "the empty tempo is no tempo";
    EXPECT_EQ (ppqOf (transport), 2.0);
}

// Each sequence holds one good event and then one whose object header states a chosen size, while
// only the eight bytes of an object body follow it.
TEST (Lv2Atoms, ASequenceIsCutBeforeAnEventThatReachesPastIt)
{
    UridMap urids;
    AtomBounds bounds (urids.feature);
    const auto claimsTooMuch = [&] (uint32_t objectSize)
    {
        return sequenceOf (urids, [&] (LV2_Atom_Forge& forge)
        {
            position (forge, urids, 0, { { LV2_TIME__beat, 3.0 } });
            lv2_atom_forge_frame_time (&forge, 1);
            // Written raw because the forge would otherwise work out the size itself. The
            // enclosing sequence still counts just the bytes really written.
            const LV2_Atom header { objectSize, urids.map (LV2_ATOM__Object) };
            lv2_atom_forge_raw (&forge, &header, sizeof (header));
            const LV2_Atom_Object_Body body { 0, urids.map (LV2_TIME__Position) };
            lv2_atom_forge_raw (&forge, &body, sizeof (body));
        });
    };

    // The control case: a stated size of 8 matches the body, so a refusal below comes from the
    // size alone.
    EXPECT_TRUE (bounds.isWhole (asSequence (claimsTooMuch (sizeof (LV2_Atom_Object_Body)))));
    // 9 is a single byte too many, 1000 is plainly outside, and 0xffffffff catches 32-bit sums
    // that wrap: adding the 8-byte header to it gives 7.
    for (const uint32_t size : { 9u, 1000u, 0xffffffffu })
    {
        SCOPED_TRACE (size);
        const auto bytes = claimsTooMuch (size);
        EXPECT_FALSE (bounds.isWhole (asSequence (bytes)));

        // Using sequence structs as storage gives the copy the right alignment. The 64 structs of
        // 16 bytes make 1024, and the capacity passed on is 1016, leaving out the atom header.
        std::vector<LV2_Atom_Sequence> cut (64);
        bounds.copyWholePart (asSequence (bytes), cut.front(), uint32_t (cut.size() * sizeof (LV2_Atom_Sequence) - sizeof (LV2_Atom)),
                              [] (const LV2_Atom_Event&) { return true; });
        EXPECT_TRUE (bounds.isWhole (cut.front()));
        int events = 0;
        LV2_ATOM_SEQUENCE_FOREACH (&cut.front(), event)
            ++events;
        EXPECT_EQ (events, 1) << "the whole event before it is kept";
    }

    // An object whose property reaches past the object.
    const auto bytes = sequenceOf (urids, [&] (LV2_Atom_Forge& forge)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        // The object states 8 + 16 = 24 bytes and exactly that many follow, so it fits the
        // sequence. Only its property, which claims a 64-byte value with nothing behind it, can
        // make the check fail.
        const LV2_Atom header { sizeof (LV2_Atom_Object_Body) + sizeof (LV2_Atom_Property_Body), urids.map (LV2_ATOM__Object) };
        lv2_atom_forge_raw (&forge, &header, sizeof (header));
        const LV2_Atom_Object_Body body { 0, urids.map (LV2_TIME__Position) };
        lv2_atom_forge_raw (&forge, &body, sizeof (body));
        const LV2_Atom_Property_Body property { urids.map (LV2_TIME__beat), 0, { 64, urids.map (LV2_ATOM__Double) } };
        lv2_atom_forge_raw (&forge, &property, sizeof (property));
    });
    EXPECT_FALSE (bounds.isWhole (asSequence (bytes)));
}

// A report changes what comes after it: the samples before it ran at the speed and tempo of before.
TEST (Lv2Transport, FoldsTheTimeSinceTheLastReportInBeforeANewTempo)
{
    UridMap urids;
    Lv2Transport transport (urids.feature, sampleRate);
    // Starts at bar 0, beat 0, playing at 60 BPM, so the 48000 samples that follow are exactly one
    // beat.
    transport.readBlock (asSequence (sequenceOf (urids, [&] (LV2_Atom_Forge& forge)
    {
        position (forge, urids, 0, { { LV2_TIME__bar, 0.0 }, { LV2_TIME__barBeat, 0.0 }, { LV2_TIME__speed, 1.0 }, { LV2_TIME__beatsPerMinute, 60.0 } });
    })), 512);
    transport.advance (48000);
    EXPECT_DOUBLE_EQ (ppqOf (transport), 1.0);

    // 120 BPM from 100 samples into the next block; no position with it.
    transport.readBlock (asSequence (sequenceOf (urids, [&] (LV2_Atom_Forge& forge)
    {
        position (forge, urids, 100, { { LV2_TIME__beatsPerMinute, 120.0 } });
    })), 512);
    // The block start is stated in terms of the new tempo, so that counting forward from it gives
    // the right position at sample 100. It lies at 1 + 100/48000 - 200/48000, slightly below 1,
    // and the first 100 samples at 120 BPM bring it to 1 + 100/48000.
    EXPECT_NEAR (ppqOf (transport) + 100.0 / 48000.0 * 2.0, 1.0 + 100.0 / 48000.0, 1.0e-12)
        << "the report's own sample is where a minute at 60 BPM had brought it";
    // 100 samples lead up to the report and 24000 follow it, which is one more beat at 120 BPM.
    transport.advance (24100);
    EXPECT_NEAR (ppqOf (transport), 1.0 + 100.0 / 48000.0 + 1.0, 1.0e-12);

    // A stop with no position keeps where the transport stopped.
    transport.readBlock (asSequence (sequenceOf (urids, [&] (LV2_Atom_Forge& forge) { position (forge, urids, 0, { { LV2_TIME__speed, 0.0 } }); })), 512);
    // Taken after the stop has been read, so the comparison shows that a whole second of samples
    // adds nothing at speed 0.
    const auto stoppedAt = ppqOf (transport);
    transport.advance (48000);
    EXPECT_EQ (ppqOf (transport), stoppedAt);
    EXPECT_FALSE (transport.blockStart()->getIsPlaying());
}

// Each damaged value arrives in a second report, after a good one has set the transport going. The
// outcome must be the same for the whole table: position, tempo and time signature continue as if
// the value had not been sent.
TEST (Lv2Transport, IgnoresValuesNoTransportCanHave)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Covers three kinds of damage: numbers that are not finite, finite ones far too large to
    // calculate with, and zero or negative ones where a tempo, beat unit or bar length has to be
    // positive.
    const std::pair<const char*, double> damaged[] {
        { LV2_TIME__bar, 1.0e308 },          { LV2_TIME__beatsPerBar, 1.0e300 }, { LV2_TIME__frame, 1.0e300 },
        { LV2_TIME__beatsPerMinute, 0.0 },   { LV2_TIME__beatsPerMinute, -5.0 }, { LV2_TIME__beatsPerMinute, nan },
        { LV2_TIME__beatsPerMinute, inf },   { LV2_TIME__beatUnit, 0.0 },        { LV2_TIME__beatUnit, nan },
        { LV2_TIME__beatUnit, -inf },        { LV2_TIME__speed, 1.0e300 },       { LV2_TIME__beat, -inf },
        { LV2_TIME__beatsPerBar, 0.0 },      { LV2_TIME__frame, nan },
    };
    for (const auto& entry : damaged)
    {
        const auto key = entry.first;
        const auto value = entry.second;
        SCOPED_TRACE (std::string (key) + " = " + std::to_string (value));
        // A new map and transport for each entry, so that no value can affect the result of the
        // next.
        UridMap urids;
        Lv2Transport transport (urids.feature, sampleRate);
        transport.readBlock (asSequence (sequenceOf (urids, [&] (LV2_Atom_Forge& forge)
        {
            position (forge, urids, 0, { { LV2_TIME__bar, 2.0 }, { LV2_TIME__barBeat, 0.0 }, { LV2_TIME__speed, 1.0 }, { LV2_TIME__beatsPerMinute, 120.0 } });
        })), 512);
        transport.advance (24000);
        transport.readBlock (asSequence (sequenceOf (urids, [&] (LV2_Atom_Forge& forge)
        {
            // The bar beat comes without a usable bar, so it must not move the position. Bar 2 is
            // beat 8 and the first 24000 samples lead to 9; taking the bar beat with the old bar
            // would fall back to 8 and end at 9 instead of 10.
            position (forge, urids, 0, { { key, value }, { LV2_TIME__barBeat, 0.0 } });
        })), 512);
        transport.advance (24000);

        const auto& info = *transport.blockStart();
        EXPECT_NEAR (ppqOf (transport), 8.0 + 2.0, 1.0e-9) << "two bars of four, and two beats at 120 BPM";
        EXPECT_EQ (*info.getBpm(), 120.0);
        // Neither report carries a valid time signature, so 4/4 is the transport's own default,
        // which also turns bar 2 into beat 8.
        EXPECT_EQ (info.getTimeSignature()->numerator, 4);
        EXPECT_EQ (info.getTimeSignature()->denominator, 4);
        EXPECT_TRUE (std::isfinite (*info.getTimeInSeconds()));
    }
}
} // namespace
