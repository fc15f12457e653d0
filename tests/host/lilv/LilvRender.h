#pragma once

#include "FloatWav.h"

#include <lv2/atom/forge.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorl::test
{
/** What the host sends the plug-in at one frame of the run, in the block that holds that frame:
    a parameter value (patch:Set, in the parameter's own units), a request for every value
    (patch:Get), or where its transport is (time:Position, as Ardour and jalv send it: the bar, the
    beat in the bar and the tempo, only when the transport changes). */
struct HostMessage
{
    enum class Kind { set, get, position, custom };
    Kind kind = Kind::set;
    int frame = 0;
    std::string property; // set: the parameter's id
    float value = 0.0f;   // set
    double speed = 1.0, barBeat = 0.0, beatsPerMinute = 120.0; // position
    std::int64_t bar = 0, hostFrame = 0;                       // position
    // custom: writes the event's body itself, with the host's URID map, whatever a host may send
    std::function<void (LV2_Atom_Forge&, const std::function<LV2_URID (const char*)>&)> write;

    static HostMessage custom (int frame, decltype (write) writeBody)
    {
        HostMessage m;
        m.kind = Kind::custom;
        m.frame = frame;
        m.write = std::move (writeBody);
        return m;
    }

    static HostMessage setting (int frame, std::string id, float v)
    {
        HostMessage m;
        m.frame = frame;
        m.property = std::move (id);
        m.value = v;
        return m;
    }

    static HostMessage request (int frame)
    {
        HostMessage m;
        m.kind = Kind::get;
        m.frame = frame;
        return m;
    }

    /** Rolling at `tempo` from bar `fromBar`, beat `beat` in it; said at `frame`. */
    static HostMessage rolling (int frame, std::int64_t fromBar, double beat, double tempo)
    {
        HostMessage m;
        m.kind = Kind::position;
        m.frame = frame;
        m.hostFrame = frame;
        m.bar = fromBar;
        m.barBeat = beat;
        m.beatsPerMinute = tempo;
        return m;
    }
};

/** The version a host shows for the plug-in, as lilv reads it from the bundle: lv2:minorVersion
    and lv2:microVersion joined by a dot, then the doap release's revision after a space. */
std::string declaredVersion (const std::string& bundle, const std::string& pluginUri);

/** The values a plug-in reports, by property URI. */
struct Reports
{
    int fromFrame = 0;
    std::map<std::string, float> values;
    /** The room a host gives the plug-in's output, counted as a host that includes the atom's
        header counts it (0: a roomy buffer). Writing past it fails the render. */
    std::uint32_t outputRoom = 0;
};

/** Plays `input` through an LV2 plug-in as a bare command-line host built on Debian's lilv does:
    loads `bundle`, restores the preset labelled `presetLabel` through the plug-in's state interface,
    and runs consecutive blocks of at most `blockSize` frames, sending `messages` and no transport
    unless they hold one. On failure returns empty audio and says why in `error`. When `reports` is
    given, it receives the last value the plug-in reported (patch:Set) for each property URI in the
    blocks from its `fromFrame` on. */
FloatWav renderWithLilv (const std::string& bundle, const std::string& pluginUri, const std::string& presetLabel,
                         const FloatWav& input, int blockSize, std::string& error,
                         Reports* reports = nullptr, const std::vector<HostMessage>& messages = {});
} // namespace quorl::test
