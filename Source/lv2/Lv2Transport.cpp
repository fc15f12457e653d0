#include "Lv2Transport.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <cmath>

namespace quorl::lv2
{
namespace
{
    LV2_URID mapped (const LV2_URID_Map& map, const char* uri) { return map.map (map.handle, uri); }
} // namespace

Lv2Transport::Lv2Transport (const LV2_URID_Map& map, double rate)
    : urids { mapped (map, LV2_ATOM__Object),      mapped (map, LV2_ATOM__Blank),       mapped (map, LV2_TIME__Position),
              mapped (map, LV2_TIME__frame),       mapped (map, LV2_TIME__speed),       mapped (map, LV2_TIME__bar),
              mapped (map, LV2_TIME__barBeat),     mapped (map, LV2_TIME__beat),        mapped (map, LV2_TIME__beatUnit),
              mapped (map, LV2_TIME__beatsPerBar), mapped (map, LV2_TIME__beatsPerMinute),
              mapped (map, LV2_ATOM__Int),         mapped (map, LV2_ATOM__Long),        mapped (map, LV2_ATOM__Float),
              mapped (map, LV2_ATOM__Double) },
      sampleRate (rate)
{
}

void Lv2Transport::readBlock (const LV2_Atom_Sequence& input)
{
    LV2_ATOM_SEQUENCE_FOREACH (&input, event)
    {
        if (event->body.type != urids.object && event->body.type != urids.blank)
            continue;
        const auto& object = *reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object.body.otype == urids.position)
            readPosition (object, event->time.frames);
    }
}

void Lv2Transport::readPosition (const LV2_Atom_Object& position, int64_t offset) noexcept
{
    const LV2_Atom *frameAtom = nullptr, *speedAtom = nullptr, *barAtom = nullptr, *barBeatAtom = nullptr,
                   *beatAtom = nullptr, *beatUnitAtom = nullptr, *beatsPerBarAtom = nullptr, *tempoAtom = nullptr;
    lv2_atom_object_get (&position, urids.frame, &frameAtom, urids.speed, &speedAtom, urids.bar, &barAtom,
                         urids.barBeat, &barBeatAtom, urids.beat, &beatAtom, urids.beatUnit, &beatUnitAtom,
                         urids.beatsPerBar, &beatsPerBarAtom, urids.beatsPerMinute, &tempoAtom, 0);

    // Hosts differ in the number types they send.
    const auto number = [this] (const LV2_Atom* atom) -> std::optional<double>
    {
        if (atom == nullptr)
            return std::nullopt;
        const auto* body = LV2_ATOM_BODY_CONST (atom);
        if (atom->type == urids.atomFloat) return *static_cast<const float*> (body);
        if (atom->type == urids.atomDouble) return *static_cast<const double*> (body);
        if (atom->type == urids.atomInt) return *static_cast<const int32_t*> (body);
        if (atom->type == urids.atomLong) return static_cast<double> (*static_cast<const int64_t*> (body));
        return std::nullopt;
    };
    const auto finite = [] (std::optional<double> value) { return value.has_value() && std::isfinite (*value); };

    if (const auto v = number (speedAtom); finite (v)) speed = *v;
    if (const auto v = number (tempoAtom); finite (v) && *v > 0.0) beatsPerMinute = *v;
    if (const auto v = number (beatsPerBarAtom); finite (v) && *v > 0.0) beatsPerBar = *v;
    if (const auto v = number (beatUnitAtom); finite (v) && *v >= 1.0 && *v <= 256.0) beatUnit = static_cast<int> (*v);
    if (const auto v = number (frameAtom); finite (v)) frame = static_cast<int64_t> (*v);

    // The beat in the host's unit: from the bar and the beat in it, or else the running beat.
    std::optional<double> beats;
    if (const auto bar = number (barAtom), barBeat = number (barBeatAtom); finite (bar) && finite (barBeat))
        beats = *bar * beatsPerBar + *barBeat;
    else if (const auto beat = number (beatAtom); finite (beat))
        beats = *beat;
    if (! beats.has_value())
        return;
    // The report holds for its own sample, which is `offset` samples into the block.
    anchorQuarters = *beats * 4.0 / beatUnit;
    anchorFrame = frame;
    sinceAnchor = -offset;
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
    const auto moved = static_cast<double> (sinceAnchor) * speed;
    const auto quarters = anchorQuarters + moved / sampleRate * beatsPerMinute / 60.0 * 4.0 / beatUnit;
    const auto atFrame = anchorFrame + static_cast<int64_t> (std::llround (moved));

    auto& info = *start;
    info.setPpqPosition (quarters);
    info.setBpm (beatsPerMinute);
    info.setIsPlaying (speed != 0.0);
    info.setTimeInSamples (atFrame);
    info.setTimeInSeconds (static_cast<double> (atFrame) / sampleRate);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { static_cast<int> (beatsPerBar), beatUnit });
    const auto quartersPerBar = beatsPerBar * 4.0 / beatUnit;
    info.setPpqPositionOfLastBarStart (std::floor (quarters / quartersPerBar) * quartersPerBar);
}
} // namespace quorl::lv2
