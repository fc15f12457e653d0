#pragma once

#include "AtomBounds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <optional>

namespace quorl::lv2
{
/** The host's transport as an LV2 host tells it: a time:Position object whenever the transport
    changes (start, stop, relocation, tempo), with some of the frame, the speed, the bar, the beat in
    the bar, the running beat and the tempo, and nothing in between. Keeps the position running
    between those reports, one block at a time, and gives the position at the start of each block
    in quarter notes, as the VST3 host gives it. A report that carries no musical position moves on
    from where the transport is; values no transport can have are ignored. */
class Lv2Transport
{
public:
    Lv2Transport (const LV2_URID_Map& map, double sampleRate);

    /** Reads every time:Position in the input of a block of this many samples, whose events must be
        whole; others are left alone. A report said to fall outside the block holds for its nearer end. */
    void readBlock (const LV2_Atom_Sequence& input, uint32_t samples);

    /** Where the block starts; nothing until the host has said where its transport is. */
    const std::optional<juce::AudioPlayHead::PositionInfo>& blockStart() const noexcept { return start; }

    /** Moves on past a block of this many samples. */
    void advance (uint32_t samples) noexcept;

private:
    void readPosition (const LV2_Atom_Object& position, int64_t offset) noexcept;
    void publish() noexcept;
    double quartersAfter (int64_t samples) const noexcept;

    struct Urids
    {
        LV2_URID object, blank, position, frame, speed, bar, barBeat, beat, beatUnit, beatsPerBar, beatsPerMinute;
    };

    const Urids urids;
    const AtomBounds bounds;
    const double sampleRate;

    // The last report, and how many samples the transport has run past it.
    double anchorQuarters = 0.0, beatsPerMinute = 120.0, speed = 0.0, beatsPerBar = 4.0;
    int beatUnit = 4;
    int64_t anchorFrame = 0, sinceAnchor = 0;
    std::optional<juce::AudioPlayHead::PositionInfo> start;
};
} // namespace quorl::lv2
