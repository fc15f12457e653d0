#include "Lv2Transport.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace quorl::lv2
{
namespace
{
    LV2_URID mapped (const LV2_URID_Map& map, const char* uri) { return map.map (map.handle, uri); }

    // Beyond these no transport goes; a report past them is damaged, and its value is left out.
    constexpr double farthestBeat = 4503599627370496.0; // 2^52: whole beats are still exact
    constexpr double farthestFrame = 9007199254740992.0; // 2^53: every frame is still exact
    constexpr double fastestSpeed = 64.0, fastestTempo = 100000.0, longestBar = 256.0;
    constexpr double leastPositive = std::numeric_limits<double>::denorm_min();
} // namespace

Lv2Transport::Lv2Transport (const LV2_URID_Map& map, double rate)
    : urids { mapped (map, LV2_ATOM__Object),      mapped (map, LV2_ATOM__Blank),       mapped (map, LV2_TIME__Position),
              mapped (map, LV2_TIME__frame),       mapped (map, LV2_TIME__speed),       mapped (map, LV2_TIME__bar),
              mapped (map, LV2_TIME__barBeat),     mapped (map, LV2_TIME__beat),        mapped (map, LV2_TIME__beatUnit),
              mapped (map, LV2_TIME__beatsPerBar), mapped (map, LV2_TIME__beatsPerMinute) },
      bounds (map),
      sampleRate (rate)
{
}

void Lv2Transport::readBlock (const LV2_Atom_Sequence& input, uint32_t samples)
{
    LV2_ATOM_SEQUENCE_FOREACH (&input, event)
    {
        if (event->body.type != urids.object && event->body.type != urids.blank)
            continue;
        const auto& object = *reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object.body.otype == urids.position)
            readPosition (object, std::clamp<int64_t> (event->time.frames, 0, samples));
    }
}

double Lv2Transport::quartersAfter (int64_t samples) const noexcept
{
    return anchorQuarters + static_cast<double> (samples) * speed / sampleRate * beatsPerMinute / 60.0 * 4.0 / beatUnit;
}

void Lv2Transport::readPosition (const LV2_Atom_Object& position, int64_t offset) noexcept
{
    const LV2_Atom *frameAtom = nullptr, *speedAtom = nullptr, *barAtom = nullptr, *barBeatAtom = nullptr,
                   *beatAtom = nullptr, *beatUnitAtom = nullptr, *beatsPerBarAtom = nullptr, *tempoAtom = nullptr;
    lv2_atom_object_get (&position, urids.frame, &frameAtom, urids.speed, &speedAtom, urids.bar, &barAtom,
                         urids.barBeat, &barBeatAtom, urids.beat, &beatAtom, urids.beatUnit, &beatUnitAtom,
                         urids.beatsPerBar, &beatsPerBarAtom, urids.beatsPerMinute, &tempoAtom, 0);

    // Hosts differ in the number types they send; a value outside [low, high] is no value.
    const auto read = [this] (const LV2_Atom* atom, double low, double high) -> std::optional<double>
    {
        double value = 0.0;
        if (! bounds.readNumber (atom, value) || ! std::isfinite (value) || value < low || value > high)
            return std::nullopt;
        return value;
    };

    // Where the transport is at this report's sample (`offset` samples into the block), under the
    // speed and tempo it had until now: a report changes what comes after it, not what went before.
    const auto sinceReport = sinceAnchor + offset;
    const auto quartersHere = start.has_value() ? quartersAfter (sinceReport) : 0.0;
    const auto frameHere = anchorFrame + static_cast<int64_t> (std::llround (static_cast<double> (sinceReport) * speed));
    const auto pace = std::make_tuple (speed, beatsPerMinute, beatUnit);

    if (const auto v = read (speedAtom, -fastestSpeed, fastestSpeed)) speed = *v;
    if (const auto v = read (tempoAtom, leastPositive, fastestTempo)) beatsPerMinute = *v;
    if (const auto v = read (beatsPerBarAtom, 1.0 / 64.0, longestBar)) beatsPerBar = *v;
    if (const auto v = read (beatUnitAtom, 1.0, 256.0)) beatUnit = static_cast<int> (*v);
    const auto frame = read (frameAtom, -farthestFrame, farthestFrame);

    // The beat in the host's unit: from the bar and the beat in it, or else the running beat.
    // Qtractor sends instead, once per beat from the start of the block where that beat began, the
    // beat where the bar starts as barBeat and the whole beat in the bar, counted from 1, as beat:
    // such a report says which beat the transport is in, not where in it.
    std::optional<double> beats;
    auto wholeBeatOnly = false;
    const auto bar = read (barAtom, -farthestBeat, farthestBeat), barBeat = read (barBeatAtom, -farthestBeat, farthestBeat),
               beat = read (beatAtom, -farthestBeat, farthestBeat);
    const auto isWhole = [] (double v) { return v == std::floor (v); };
    if (bar.has_value() && barBeat.has_value() && beat.has_value() && *beat != *bar * beatsPerBar + *barBeat
        && isWhole (*barBeat) && isWhole (*beat) && *beat >= 1.0 && *beat <= std::ceil (beatsPerBar))
    {
        beats = *barBeat + *beat - 1.0;
        wholeBeatOnly = true;
    }
    else if (bar.has_value() && barBeat.has_value())
        beats = *bar * beatsPerBar + *barBeat;
    else if (beat.has_value())
        beats = *beat;

    if (wholeBeatOnly)
    {
        // The transport already in that beat runs on; else, where the frame says it is in the beat,
        // when the frame at this tempo falls in it.
        const auto unitsHere = quartersHere * std::get<2> (pace) / 4.0;
        if (start.has_value() && std::floor (unitsHere) == *beats)
            beats.reset();
        else if (const auto fromFrame = frame.value_or (-1.0) / sampleRate * beatsPerMinute / 60.0; std::floor (fromFrame) == *beats)
            beats = fromFrame;
    }

    const auto anchorHere = [&] (double quarters)
    {
        anchorQuarters = quarters;
        anchorFrame = frame.has_value() ? static_cast<int64_t> (*frame) : frameHere;
        sinceAnchor = -offset;
    };
    if (beats.has_value())
        anchorHere (*beats * 4.0 / beatUnit);
    else if (! start.has_value()) // the very first report, with no musical position: its frame is the only measure
        anchorHere (frame.value_or (0.0) / sampleRate * beatsPerMinute / 60.0 * 4.0 / beatUnit);
    else if (pace != std::make_tuple (speed, beatsPerMinute, beatUnit))
        anchorHere (quartersHere);
    else if (frame.has_value()) // the musical position runs on untouched, counted from the same anchor
        anchorFrame = static_cast<int64_t> (*frame) - static_cast<int64_t> (std::llround (static_cast<double> (sinceReport) * speed));

    start.emplace();
    publish();
}

void Lv2Transport::advance (uint32_t samples) noexcept
{
    if (! start.has_value())
        return;
    sinceAnchor += samples;
    publish();
}

void Lv2Transport::publish() noexcept
{
    // Counted in whole samples from the last report and scaled once, as a host computes a block's
    // position from its sample position: no error builds up from block to block.
    const auto quarters = quartersAfter (sinceAnchor);
    const auto atFrame = anchorFrame + static_cast<int64_t> (std::llround (static_cast<double> (sinceAnchor) * speed));

    auto& info = *start;
    info.setPpqPosition (quarters);
    info.setBpm (beatsPerMinute);
    info.setIsPlaying (speed != 0.0);
    info.setTimeInSamples (atFrame);
    info.setTimeInSeconds (static_cast<double> (atFrame) / sampleRate);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { std::max (1, static_cast<int> (std::lround (beatsPerBar))), beatUnit });
    const auto quartersPerBar = beatsPerBar * 4.0 / beatUnit;
    info.setPpqPositionOfLastBarStart (std::floor (quarters / quartersPerBar) * quartersPerBar);
}
} // namespace quorl::lv2
