/*
 * Acts as a small LV2 host on top of lilv: it loads one bundle, finds the plug-in in it, and
 * either reads its declared version or renders audio through it. A render restores a preset into a
 * fresh instance, activates it and runs it block by block, with host messages forged into the atom
 * input and parameter reports read from the atom outputs. One URID map serves the preset, the
 * plug-in, the forge and the report reader, so that a number means the same URI to all of them.
 * Ports must be connected before the first run, and the preset is restored before activation.
 */
#include "LilvRender.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace quorl::test
{
namespace
{
    /** The URID map and unmap features: every URI gets the next number. */
    class UridMap
    {
    public:
        // The number is the URI's index plus one, because LV2 reserves 0 for "no URID": the first
        // URI gets 1, the second 2. Asking again for a known URI finds the same number, and
        // entries are never removed, so numbers stay valid for the map's whole life.
        LV2_URID map (const char* uri)
        {
            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return static_cast<LV2_URID> (i + 1);
            uris.emplace_back (uri);
            return static_cast<LV2_URID> (uris.size());
        }

        // Both features carry this object's address as their handle, so a UridMap must stay where
        // it was built: a copy's features would still point at the original.
        LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
        LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid)
                                      {
                                          auto& all = static_cast<UridMap*> (self)->uris;
                                          // Null for 0 and for numbers not handed out yet;
                                          // otherwise urid 1 reads entry 0.
                                          return urid >= 1 && urid <= all.size() ? all[urid - 1].c_str() : nullptr;
                                      } };

    private:
        std::vector<std::string> uris;
    };

    using World = std::unique_ptr<LilvWorld, decltype (&lilv_world_free)>;
    using Node = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;

    Node uriNode (LilvWorld* world, const char* uri) { return { lilv_new_uri (world, uri), &lilv_node_free }; }

    /** The properties and values of the patch:Set messages in one run's output sequence. */
    void collectReports (const LV2_Atom& output, UridMap& urids, std::map<std::string, float>& reported)
    {
        // Before each run the buffer is marked as a Chunk, so an output the plug-in left untouched
        // stops here instead of being walked as events.
        if (output.type != urids.map (LV2_ATOM__Sequence))
            return;
        const auto& sequence = reinterpret_cast<const LV2_Atom_Sequence&> (output);
        LV2_ATOM_SEQUENCE_FOREACH (&sequence, event)
        {
            const auto& object = reinterpret_cast<const LV2_Atom_Object&> (event->body);
            // The body's type is tested first, since otype means something only in an object.
            // Blank is the older type for the same layout.
            if ((event->body.type != urids.map (LV2_ATOM__Object) && event->body.type != urids.map (LV2_ATOM__Blank))
                || object.body.otype != urids.map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            // A key the object lacks leaves its pointer null, and the final 0 ends the list of
            // keys. Both pointers lead into the output buffer, so they hold only until the next
            // run.
            lv2_atom_object_get (&object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);
            // Only float values with a URID property count. A later report of the same property
            // replaces the earlier one, so the map ends up with the last value of each.
            if (property != nullptr && value != nullptr && property->type == urids.map (LV2_ATOM__URID)
                && value->type == urids.map (LV2_ATOM__Float))
                reported[urids.unmapFeature.unmap (urids.unmapFeature.handle, reinterpret_cast<const LV2_Atom_URID*> (property)->body)] =
                    reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
    }

    /** The plug-in with this URI in the bundle, as a host finds it; null when it is not there. */
    const LilvPlugin* findPlugin (LilvWorld* world, const std::string& bundle, const std::string& pluginUri)
    {
        // lilv expects a bundle's URI to end in a slash. No other bundle is loaded into the world,
        // so an installed copy of the plug-in elsewhere cannot be picked up instead.
        const Node bundleUri (lilv_new_file_uri (world, nullptr, (bundle + "/").c_str()), &lilv_node_free);
        lilv_world_load_bundle (world, bundleUri.get());
        const auto uri = uriNode (world, pluginUri.c_str());
        // The plug-in belongs to the world: callers must not free it, nor use it after the world
        // is gone.
        return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.get());
    }

    /** Writes the messages for the frames [start, start + length) into an input sequence. */
    void writeMessages (LV2_Atom_Sequence& sequence, size_t capacity, UridMap& urids, const std::string& pluginUri,
                        const std::vector<HostMessage>& messages, int start, int length)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.mapFeature);
        // The forge writes straight into the port's buffer from its start, so each call replaces
        // the previous block's events, and a block without messages gets an empty sequence. The
        // capacity counts the whole buffer, header included.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (&sequence), capacity);
        LV2_Atom_Forge_Frame sequenceFrame;
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
        for (const auto& message : messages)
        {
            // Each message goes out in the one block that holds its frame: with blocks of 512,
            // frame 3000 falls in the block from 2560, at offset 440. Events are written in list
            // order without sorting, so messages that share a block must be listed by ascending
            // frame.
            if (message.frame < start || message.frame >= start + length)
                continue;
            lv2_atom_forge_frame_time (&forge, message.frame - start);
            LV2_Atom_Forge_Frame object;
            switch (message.kind)
            {
                case HostMessage::Kind::set:
                    lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
                    lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
                    // The property's URI is the plug-in's own, a colon and the parameter's id, the
                    // same form in which reports are keyed.
                    lv2_atom_forge_urid (&forge, urids.map ((pluginUri + ":" + message.property).c_str()));
                    lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
                    lv2_atom_forge_float (&forge, message.value);
                    break;
                case HostMessage::Kind::get:
                    // The request has no property key, so it singles out no parameter.
                    lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Get));
                    break;
                case HostMessage::Kind::custom:
                    message.write (forge, [&urids] (const char* uri) { return urids.map (uri); });
                    // The callback opens and closes its own object, so this skips the shared pop
                    // below, which would otherwise close a frame that was never opened.
                    continue;
                case HostMessage::Kind::position:
                    // The frame and the bar go as longs, the beat unit as an int and the rest as
                    // floats. The metre is fixed at 4/4; only position, speed and tempo come from
                    // the message.
                    lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_TIME__Position));
                    lv2_atom_forge_key (&forge, urids.map (LV2_TIME__frame));
                    lv2_atom_forge_long (&forge, message.hostFrame);
                    lv2_atom_forge_key (&forge, urids.map (LV2_TIME__speed));
                    lv2_atom_forge_float (&forge, static_cast<float> (message.speed));
                    lv2_atom_forge_key (&forge, urids.map (LV2_TIME__bar));
                    lv2_atom_forge_long (&forge, message.bar);
                    lv2_atom_forge_key (&forge, urids.map (LV2_TIME__barBeat));
                    lv2_atom_forge_float (&forge, static_cast<float> (message.barBeat));
                    lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatUnit));
                    lv2_atom_forge_int (&forge, 4);
                    lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerBar));
                    lv2_atom_forge_float (&forge, 4.0f);
                    lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerMinute));
                    lv2_atom_forge_float (&forge, static_cast<float> (message.beatsPerMinute));
                    break;
            }
            lv2_atom_forge_pop (&forge, &object);
        }
        // Frames must close in the reverse order of opening, so the sequence comes after its last
        // object.
        lv2_atom_forge_pop (&forge, &sequenceFrame);
    }

    // Looks through the presets related to the plug-in for an exact, case-sensitive label. The
    // loop does not stop at a match, so of two presets with the same label the last one visited is
    // taken. Null when none matches.
    const LilvNode* findPreset (LilvWorld* world, const LilvPlugin* plugin, const std::string& label)
    {
        const auto presetClass = uriNode (world, LV2_PRESETS__Preset);
        const auto labelProperty = uriNode (world, "http://www.w3.org/2000/01/rdf-schema#label");
        const LilvNode* found = nullptr;
        auto* presets = lilv_plugin_get_related (plugin, presetClass.get());
        LILV_FOREACH (nodes, i, presets)
        {
            const auto* preset = lilv_nodes_get (presets, i);
            // A bundle's manifest may only point to a preset's data file; loading the resource
            // brings that data in, so that the label can be looked up.
            lilv_world_load_resource (world, preset);
            const Node name (lilv_world_get (world, preset, labelProperty.get(), nullptr), &lilv_node_free);
            if (name != nullptr && label == lilv_node_as_string (name.get()))
                found = preset;
        }
        // The nodes belong to the world's model, which outlives the list.
        lilv_nodes_free (presets);
        return found;
    }
} // namespace

// Gives "minor.micro revision", with "?" for each part that is not declared, or an empty string
// when the plug-in is not found. A plug-in with minor version 1, micro version 0 and no release
// gives "1.0 ?".
std::string declaredVersion (const std::string& bundle, const std::string& pluginUri)
{
    // Declared first so that it is destroyed last, after the nodes made from it.
    const World world (lilv_world_new(), &lilv_world_free);
    const auto* plugin = findPlugin (world.get(), bundle, pluginUri);
    if (plugin == nullptr)
        return {};

    // As a host asks: through the plug-in, which loads its data files first.
    const auto first = [&] (const char* predicate) -> Node
    {
        const auto property = uriNode (world.get(), predicate);
        auto* values = lilv_plugin_get_value (plugin, property.get());
        // Duplicated because the list, with its nodes, is freed just below while the caller keeps
        // the result.
        Node found (values != nullptr && lilv_nodes_size (values) > 0 ? lilv_node_duplicate (lilv_nodes_get_first (values)) : nullptr,
                    &lilv_node_free);
        lilv_nodes_free (values);
        return found;
    };
    const auto text = [] (const Node& node) { return node == nullptr ? std::string ("?") : std::string (lilv_node_as_string (node.get())); };
    const auto release = first ("http://usefulinc.com/ns/doap#release");
    const auto revisionProperty = uriNode (world.get(), "http://usefulinc.com/ns/doap#revision");
    // The revision hangs on the release node rather than on the plug-in, so the world is asked for
    // it. Without a release there is no subject to ask about, and the result stays null.
    const Node revision (release == nullptr ? nullptr : lilv_world_get (world.get(), release.get(), revisionProperty.get(), nullptr),
                         &lilv_node_free);
    return text (first (LV2_CORE__minorVersion)) + "." + text (first (LV2_CORE__microVersion)) + " " + text (revision);
}

// Renders the whole input through a new instance and returns as many samples as came in, with no
// shift for latency and no tail. On failure the result is empty and error says why; on success
// error is left as it was, so callers should pass it in empty. With null reports the answers are
// not collected.
FloatWav renderWithLilv (const std::string& bundle, const std::string& pluginUri, const std::string& presetLabel,
                         const FloatWav& input, int blockSize, std::string& error, Reports* reports,
                         const std::vector<HostMessage>& messages)
{
    const auto fail = [&error] (const std::string& why)
    {
        error = why;
        return FloatWav {};
    };

    const World world (lilv_world_new(), &lilv_world_free);
    const auto* plugin = findPlugin (world.get(), bundle, pluginUri);
    if (plugin == nullptr)
        return fail ("no plug-in " + pluginUri + " in " + bundle);

    // Declared before the state and the instance, so it outlives both: the plug-in holds pointers
    // to its features until it is freed.
    UridMap urids;
    const auto* preset = findPreset (world.get(), plugin, presetLabel);
    std::unique_ptr<LilvState, decltype (&lilv_state_free)> state (
        preset != nullptr ? lilv_state_new_from_world (world.get(), &urids.mapFeature, preset) : nullptr, &lilv_state_free);
    if (state == nullptr)
        return fail ("no preset \"" + presetLabel + "\"");

    // What JUCE's LV2 client requires of a host: URIDs, options with the longest block, and the
    // promise that blocks never exceed it.
    std::int32_t maxBlock = blockSize, minBlock = 1;
    // The options point at the two local block lengths, which must live as long as the instance.
    // The shortest block is 1 because the last one takes what is left: 24000 frames in blocks of
    // 512 end with one of 448. The zeroed entry ends the list.
    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), urids.map (LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), urids.map (LV2_ATOM__Int), &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature }, unmapFeature { LV2_URID__unmap, &urids.unmapFeature },
        optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) },
        boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    std::unique_ptr<LilvInstance, decltype (&lilv_instance_free)> instance (
        lilv_plugin_instantiate (plugin, input.sampleRate, features), &lilv_instance_free);
    if (instance == nullptr)
        return fail ("the plug-in did not instantiate");

    const auto audioClass = uriNode (world.get(), LV2_CORE__AudioPort), inputClass = uriNode (world.get(), LV2_CORE__InputPort),
               controlClass = uriNode (world.get(), LV2_CORE__ControlPort), atomClass = uriNode (world.get(), LV2_ATOM__AtomPort);

    const auto ports = lilv_plugin_get_num_ports (plugin);
    std::vector<float> minimum (ports), maximum (ports), defaults (ports);
    // A port without a declared default comes back as NaN, which is replaced when control ports
    // are connected.
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());

    constexpr size_t atomCapacity = 1 << 16;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<std::vector<std::uint64_t>> atomBuffers; // 64-bit words keep the atoms aligned
    std::vector<LV2_Atom*> atomOutputs;
    LV2_Atom_Sequence* atomInput = nullptr;
    // Sized once and never again, since the plug-in keeps the address of each control's element.
    // The same holds for the inner audio and atom buffers after they are connected.
    std::vector<float> controls (ports);
    audioIn.reserve (ports);
    audioOut.reserve (ports);
    atomBuffers.reserve (ports);

    for (std::uint32_t index = 0; index < ports; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const auto isInput = lilv_port_is_a (plugin, port, inputClass.get());
        if (lilv_port_is_a (plugin, port, audioClass.get()))
        {
            // Buffers are added in port order, so the first audio input port carries channel 0,
            // the second channel 1, and likewise for outputs.
            auto& buffers = isInput ? audioIn : audioOut;
            buffers.emplace_back (static_cast<size_t> (blockSize));
            lilv_instance_connect_port (instance.get(), index, buffers.back().data());
        }
        else if (lilv_port_is_a (plugin, port, atomClass.get()))
        {
            atomBuffers.emplace_back (atomCapacity / sizeof (std::uint64_t));
            auto* atom = reinterpret_cast<LV2_Atom*> (atomBuffers.back().data());
            if (isInput)
            {
                // An empty event sequence: no automation, no transport.
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atom);
                sequence->atom = { sizeof (LV2_Atom_Sequence_Body), urids.map (LV2_ATOM__Sequence) };
                sequence->body = { 0, 0 };
                // With several atom inputs the last one gets the messages, and the others keep
                // their empty sequence.
                atomInput = sequence;
            }
            else
            {
                atomOutputs.push_back (atom);
            }
            lilv_instance_connect_port (instance.get(), index, atom);
        }
        else if (lilv_port_is_a (plugin, port, controlClass.get()))
        {
            controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (instance.get(), index, &controls[index]);
        }
    }

    // The loops below index the port buffers by the input's channel number, so both counts must
    // agree before any block runs.
    if (audioIn.size() != static_cast<size_t> (input.channels) || audioOut.size() != audioIn.size())
        return fail ("the plug-in's audio ports do not match the input's channels");

    // No callback for port values is given, so control ports keep their defaults and the preset
    // acts only through the plug-in's own state interface. Done before the first run, so that even
    // the first block is rendered with the preset.
    lilv_state_restore (state.get(), instance.get(), nullptr, nullptr, 0, features);
    lilv_instance_activate (instance.get());

    FloatWav output { input.channels, input.sampleRate, std::vector<float> (input.samples.size()) };
    for (int start = 0; start < input.frames(); start += blockSize)
    {
        const auto length = std::min (blockSize, input.frames() - start);
        // Splits the interleaved input into one buffer per port: in stereo, frame 512 of channel 1
        // is sample 512 * 2 + 1 = 1025.
        for (int channel = 0; channel < input.channels; ++channel)
            for (int n = 0; n < length; ++n)
                audioIn[static_cast<size_t> (channel)][static_cast<size_t> (n)] =
                    input.samples[static_cast<size_t> ((start + n) * input.channels + channel)];

        if (atomInput != nullptr)
            writeMessages (*atomInput, atomCapacity, urids, pluginUri, messages, start, length);

        // The plug-in's room to answer, given back before every run, with a mark after it.
        const auto room = reports != nullptr && reports->outputRoom != 0 ? reports->outputRoom
                                                                          : static_cast<std::uint32_t> (atomCapacity - sizeof (LV2_Atom));
        for (auto* atom : atomOutputs)
        {
            // The mark begins room bytes from the atom's start, so the 8-byte header counts as
            // part of the room. With a room of 1024, bytes 1024 to 65535 must survive the run; by
            // default only the last 8 bytes are marked.
            std::memset (reinterpret_cast<char*> (atom) + room, 0xab, atomCapacity - room);
            *atom = { room, urids.map (LV2_ATOM__Chunk) };
        }

        lilv_instance_run (instance.get(), static_cast<std::uint32_t> (length));
        for (const auto* atom : atomOutputs)
            for (auto at = room; at < atomCapacity; ++at)
                if (reinterpret_cast<const unsigned char*> (atom)[at] != 0xab)
                    return fail ("the plug-in wrote past its output's room, at byte " + std::to_string (at));
        // Decided by whole blocks: one counts if it ends after fromFrame. With 2048 and blocks of
        // 512, the block from 1536 ends exactly there and is left out, and the one from 2048 is
        // the first read.
        if (reports != nullptr && start + length > reports->fromFrame)
            for (const auto* atom : atomOutputs)
                collectReports (*atom, urids, reports->values);

        // Puts the block back at the same frames it was taken from, before the next run overwrites
        // the port buffers.
        for (int channel = 0; channel < input.channels; ++channel)
            for (int n = 0; n < length; ++n)
                output.samples[static_cast<size_t> ((start + n) * input.channels + channel)] =
                    audioOut[static_cast<size_t> (channel)][static_cast<size_t> (n)];
    }

    lilv_instance_deactivate (instance.get());
    return output;
}
} // namespace quorl::test
