// The LV2 library's entry points, wrapped around the framework's LV2 client for what it leaves out.
// Whatever the host sends on the atom input is checked before the client or our readers walk it: a
// sequence with an event that reaches past its end reaches them cut before that event, and the
// client is spared what its reader would turn into numbers its types cannot hold. The client reads
// the host's musical position only from time:beat and forgets it after each block, while Ardour and
// jalv send the bar, the beat in the bar and the tempo, and only when the transport changes: here the
// position is followed from those reports and is the processor's play head. The client reports a
// value only when it changes, so a host that learns values only from those reports would show 0 for
// the rest: here every parameter's value is sent after activation, after a state restore and after a
// host's patch:Get. The parameters are also control ports after the client's own, which the client
// knows nothing of (see ControlPorts.h). And the editor follows the desktop's scale where the host
// passes none. Everything else is the framework's, called as it is.
#include "AtomBounds.h"
#include "ControlPorts.h"
#include "EditorScale.h"
#include "Lv2Transport.h"
#include "PluginProcessor.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The framework's own entry points, renamed at compile time so that these can be the library's.
extern "C" const LV2_Descriptor* quorlFrameworkLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* quorlFrameworkLv2UiDescriptor (uint32_t index);

namespace
{
const LV2_Descriptor& framework() { return *quorlFrameworkLv2Descriptor (0); }

const LV2_URID_Map* findMap (const LV2_Feature* const* features)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*f)->data);
    return nullptr;
}

/** One plug-in instance: the framework's, with what these entry points keep beside it. */
struct Instance
{
    Instance (LV2_Handle frameworkInstance, QuorlAudioProcessor& p, const LV2_URID_Map& map, double sampleRate)
        : inner (frameworkInstance), processor (p), transport (map, sampleRate),
          // The client numbers its ports audio inputs, audio outputs, then the atom input and output.
          atomInput (static_cast<uint32_t> (p.getTotalNumInputChannels() + p.getTotalNumOutputChannels())),
          atomOutput (atomInput + 1),
          patchGet (map.map (map.handle, LV2_PATCH__Get)), patchSet (map.map (map.handle, LV2_PATCH__Set)),
          patchProperty (map.map (map.handle, LV2_PATCH__property)), patchValue (map.map (map.handle, LV2_PATCH__value)),
          atomObject (map.map (map.handle, LV2_ATOM__Object)), atomBlank (map.map (map.handle, LV2_ATOM__Blank)),
          stateText (map.map (map.handle, (juce::String (JucePlugin_LV2URI) + ":StateString").toRawUTF8())),
          timePosition (map.map (map.handle, LV2_TIME__Position)), atomFloat (map.map (map.handle, LV2_ATOM__Float)),
          atomDouble (map.map (map.handle, LV2_ATOM__Double)), bounds (map),
          // After the client's latency, free-wheeling and enabled ports.
          controlPorts (p.getParameters(), atomOutput + 4)
    {
        lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map));
        checkedInput.resize (checkedRoom / sizeof (LV2_Atom_Sequence) + 2);
        frameworkInput.resize (checkedInput.size());
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                const auto uri = juce::String (JucePlugin_LV2URI) + ":" + ranged->paramID;
                parameters.push_back ({ ranged, map.map (map.handle, uri.toRawUTF8()) });
            }
        p.setPlayHead (&position);
    }

    bool asksForEveryValue (const LV2_Atom_Sequence& sequence) const noexcept
    {
        LV2_ATOM_SEQUENCE_FOREACH (&sequence, event)
            if ((event->body.type == atomObject || event->body.type == atomBlank)
                && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == patchGet)
                return true;
        return false;
    }

    /** The host's input as our readers may walk it: the host's own buffer when every event in it is
        whole, else a copy cut before the first that is not. */
    const LV2_Atom_Sequence* checked (const LV2_Atom_Sequence& sequence) noexcept
    {
        if (bounds.isWhole (sequence))
            return &sequence;
        bounds.copyWholePart (sequence, checkedInput.front(), checkedRoom, [] (const LV2_Atom_Event&) { return true; });
        return &checkedInput.front();
    }

    /** Whether the client may read this event. Its reader casts the numbers of a time:Position to
        ints and a patch:Set's value to a float whatever their size, and reads a value that is not
        there; the transport is ours to follow, and a value no float holds is no value. */
    bool clientMayRead (const LV2_Atom_Event& event) const noexcept
    {
        if (event.body.type != atomObject && event.body.type != atomBlank)
            return true;
        const auto& object = reinterpret_cast<const LV2_Atom_Object&> (event.body);
        if (object.body.otype == timePosition)
            return false;
        if (object.body.otype != patchSet)
            return true;

        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (&object, patchValue, &value, 0);
        if (value == nullptr)
            return false; // its reader would take the value's body from a null atom
        if (value->type == atomDouble && value->size == sizeof (double))
        {
            const auto number = reinterpret_cast<const LV2_Atom_Double*> (value)->body;
            return std::isfinite (number) && std::abs (number) <= std::numeric_limits<float>::max();
        }
        if (value->type == atomFloat && value->size == sizeof (float))
            return std::isfinite (reinterpret_cast<const LV2_Atom_Float*> (value)->body);
        return true;
    }

    /** The whole input as the client may read it: the same, or a copy without what it may not. */
    const LV2_Atom_Sequence* forClient (const LV2_Atom_Sequence& whole) noexcept
    {
        auto allReadable = true;
        LV2_ATOM_SEQUENCE_FOREACH (&whole, event)
            allReadable = allReadable && clientMayRead (*event);
        if (allReadable)
            return &whole;
        bounds.copyWholePart (whole, frameworkInput.front(), checkedRoom, [this] (const LV2_Atom_Event& event) { return clientMayRead (event); });
        return &frameworkInput.front();
    }

    /** Appends to what the client wrote a patch:Set for each parameter still to be reported, as many
        as the host's buffer holds; the rest go out in the next blocks. Like the client's own writer,
        takes the size the host gave as the whole buffer's, its header included: some hosts count
        it so, and for the others it only leaves a few bytes unused. */
    void reportValues (LV2_Atom_Sequence& sequence, uint32_t bufferSize) noexcept
    {
        int64_t lastTime = 0;
        LV2_ATOM_SEQUENCE_FOREACH (&sequence, event)
            lastTime = event->time.frames;

        const auto used = uint32_t (sizeof (LV2_Atom)) + lv2_atom_pad_size (sequence.atom.size);
        if (bufferSize <= used)
            return;
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (&sequence) + used, bufferSize - used);

        uint32_t written = 0;
        for (; nextToReport < parameters.size(); ++nextToReport)
        {
            const auto& [parameter, urid] = parameters[nextToReport];
            LV2_Atom_Forge_Frame frame;
            const auto complete = lv2_atom_forge_frame_time (&forge, lastTime) != 0
                               && lv2_atom_forge_object (&forge, &frame, 0, patchSet) != 0
                               && lv2_atom_forge_key (&forge, patchProperty) != 0
                               && lv2_atom_forge_urid (&forge, urid) != 0
                               && lv2_atom_forge_key (&forge, patchValue) != 0
                               && lv2_atom_forge_float (&forge, parameter->convertFrom0to1 (parameter->getValue())) != 0;
            if (! complete)
                break;
            lv2_atom_forge_pop (&forge, &frame);
            written = forge.offset;
        }
        sequence.atom.size = lv2_atom_pad_size (sequence.atom.size) + written;
    }

    struct Reported
    {
        juce::RangedAudioParameter* parameter;
        LV2_URID urid;
    };

    /** The position the transport follows, as the processor reads any format's host position. */
    struct FollowedPosition final : juce::AudioPlayHead
    {
        explicit FollowedPosition (const quorl::lv2::Lv2Transport& followed) : transport (followed) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            const auto& start = transport.blockStart();
            return start.has_value() ? juce::Optional<PositionInfo> (*start) : juce::nullopt;
        }

        const quorl::lv2::Lv2Transport& transport;
    };

    LV2_Handle inner;
    QuorlAudioProcessor& processor;
    quorl::lv2::Lv2Transport transport;
    FollowedPosition position { transport }; // in place of the client's, which reads time:beat alone
    const uint32_t atomInput, atomOutput;
    const LV2_URID patchGet, patchSet, patchProperty, patchValue, atomObject, atomBlank, stateText, timePosition, atomFloat, atomDouble;
    const LV2_Atom_Sequence* input = nullptr;
    LV2_Atom_Sequence* output = nullptr;
    LV2_Atom_Forge forge;
    std::vector<Reported> parameters;
    size_t nextToReport = 0; // parameters from here on are still to be reported
    quorl::lv2::AtomBounds bounds;
    quorl::lv2::ControlPorts controlPorts;
    static constexpr uint32_t checkedRoom = 64 * 1024;
    // Room for a cut copy of the host's input and for what the client may read of it, made before running.
    std::vector<LV2_Atom_Sequence> checkedInput, frameworkInput;
    std::atomic<bool> reportDue { false }; // set by activation and state restores, on the host's main thread
};

Instance& ours (LV2_Handle handle) { return *static_cast<Instance*> (handle); }

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    auto*& made = QuorlAudioProcessor::lastMadeOnThisThread();
    made = nullptr;
    auto* inner = framework().instantiate (&framework(), sampleRate, bundlePath, features);
    if (inner == nullptr)
        return nullptr;

    const auto* map = findMap (features);
    if (made == nullptr || map == nullptr)
    {
        framework().cleanup (inner);
        return nullptr;
    }
    return new Instance (inner, *std::exchange (made, nullptr), *map, sampleRate);
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    auto& instance = ours (handle);
    if (instance.controlPorts.connect (port, data))
        return; // ours alone: the client knows nothing of them
    if (port == instance.atomInput)
        instance.input = static_cast<const LV2_Atom_Sequence*> (data);
    else if (port == instance.atomOutput)
        instance.output = static_cast<LV2_Atom_Sequence*> (data);
    framework().connect_port (instance.inner, port, data);
}

void run (LV2_Handle handle, uint32_t samples)
{
    auto& instance = ours (handle);
    if (instance.reportDue.exchange (false))
        instance.nextToReport = 0;
    instance.controlPorts.apply();

    const auto* input = instance.input != nullptr ? instance.checked (*instance.input) : nullptr;
    if (input != nullptr)
    {
        instance.transport.readBlock (*input, samples);
        if (instance.asksForEveryValue (*input))
            instance.nextToReport = 0;
    }

    // The host gives the output buffer's room in its size; the client overwrites that.
    const auto room = instance.output != nullptr ? instance.output->atom.size : 0u;
    const auto* clientInput = input != nullptr ? instance.forClient (*input) : nullptr;
    if (clientInput != instance.input)
        framework().connect_port (instance.inner, instance.atomInput, const_cast<LV2_Atom_Sequence*> (clientInput));
    framework().run (instance.inner, samples);
    if (clientInput != instance.input)
        framework().connect_port (instance.inner, instance.atomInput, const_cast<LV2_Atom_Sequence*> (instance.input));
    if (instance.output != nullptr)
        instance.reportValues (*instance.output, room);

    instance.transport.advance (samples);
}

void activate (LV2_Handle handle)
{
    framework().activate (ours (handle).inner);
    ours (handle).reportDue = true;
}
void deactivate (LV2_Handle handle) { framework().deactivate (ours (handle).inner); }

void cleanup (LV2_Handle handle)
{
    std::unique_ptr<Instance> instance (&ours (handle));
    framework().cleanup (instance->inner);
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags,
                            const LV2_Feature* const* features)
{
    const auto* frameworkState = static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
    return frameworkState->save (ours (handle).inner, store, state, flags, features);
}

/** The host's retrieve function, with the state's text checked before the client reads it. The
    client reads the text as a zero-terminated string, looking at its first byte even when it is
    empty, so the zero must be inside the value, as an atom:String holds it. It then allocates the
    byte count written before the text's dot, whatever it is: that count must be a plain number no
    larger than the text after the dot can carry. */
struct CheckedRetrieve
{
    LV2_State_Retrieve_Function retrieve;
    LV2_State_Handle handle;
    LV2_URID stateText;

    static bool isReadableText (const char* text, size_t size) noexcept
    {
        const auto* zero = static_cast<const char*> (std::memchr (text, 0, size));
        if (zero == nullptr)
            return false;
        const auto* dot = static_cast<const char*> (std::memchr (text, '.', size_t (zero - text)));
        if (dot == nullptr)
            return true; // read as no state at all

        constexpr uint64_t largestState = 16 * 1024 * 1024;
        uint64_t declared = 0;
        for (const auto* c = text; c < dot; ++c)
        {
            if (*c < '0' || *c > '9' || declared > largestState)
                return false;
            declared = declared * 10 + uint64_t (*c - '0');
        }
        const auto carried = (uint64_t (zero - dot - 1) * 6 + 7) / 8; // six bits a character
        return dot > text && declared <= std::min (largestState, carried);
    }

    static const void* call (LV2_State_Handle self, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        const auto& checked = *static_cast<const CheckedRetrieve*> (self);
        const auto* value = checked.retrieve (checked.handle, key, size, type, flags);
        if (value != nullptr && key == checked.stateText && ! isReadableText (static_cast<const char*> (value), *size))
            return nullptr;
        return value;
    }
};

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t flags,
                               const LV2_Feature* const* features)
{
    const auto* frameworkState = static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
    CheckedRetrieve checked { retrieve, state, ours (handle).stateText };
    const auto status = frameworkState->restore (ours (handle).inner, CheckedRetrieve::call, &checked, flags, features);
    ours (handle).reportDue = true;
    return status;
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state { saveState, restoreState };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    return framework().extension_data (uri);
}

const LV2UI_Descriptor& frameworkUi() { return *quorlFrameworkLv2UiDescriptor (0); }

/** What an editor writes the plug-in's own changes to: its instance's ports, through its host. */
struct EditorLink
{
    Instance* instance;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
};

// Every editor of this library in the process, each made, idled and ended on its host's UI thread.
std::map<LV2UI_Handle, EditorLink>& editorLinks()
{
    static std::map<LV2UI_Handle, EditorLink> links;
    return links;
}

/** The editor reaches the plug-in through instance-access, which must lead it to the framework's
    own instance; it is drawn at the desktop's scale where the host passes none; and it writes the
    values the plug-in changes to its control ports. */
LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    Instance* instance = nullptr;
    std::vector<LV2_Feature> translated;
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
    {
        const auto isAccess = std::strcmp ((*f)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*f)->data != nullptr;
        if (isAccess)
            instance = &ours ((*f)->data);
        translated.push_back (isAccess ? LV2_Feature { (*f)->URI, instance->inner } : **f);
    }

    quorl::lv2::EditorScale scale (translated, quorl::lv2::EditorScale::ofThisDesktop());
    auto* editor = frameworkUi().instantiate (&frameworkUi(), pluginUri, bundlePath, write, controller, widget, scale.features());
    scale.keepFor (editor, widget != nullptr ? *widget : nullptr);
    if (editor != nullptr && instance != nullptr)
        editorLinks()[editor] = { instance, write, controller };
    return editor;
}

void cleanupUi (LV2UI_Handle editor)
{
    editorLinks().erase (editor);
    quorl::lv2::EditorScale::forget (editor);
    frameworkUi().cleanup (editor);
}

const void* uiExtensionData (const char* uri)
{
    const auto* scaled = quorl::lv2::EditorScale::interfaceFor (uri, frameworkUi().extension_data (uri));
    if (scaled == nullptr || std::strcmp (uri, LV2_UI__idleInterface) != 0)
        return scaled;

    static const auto* idleScaled = static_cast<const LV2UI_Idle_Interface*> (scaled);
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle editor)
    {
        const auto result = idleScaled->idle (editor);
        if (const auto found = editorLinks().find (editor); found != editorLinks().end())
            found->second.instance->controlPorts.tellHost (found->second.write, found->second.controller);
        return result;
    } };
    return &idle;
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || quorlFrameworkLv2Descriptor (0) == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor { framework().URI, instantiate, connectPort, activate, run, deactivate, cleanup,
                                             extensionData };
    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    const auto* frameworkUi = quorlFrameworkLv2UiDescriptor (index);
    if (frameworkUi == nullptr)
        return nullptr;

    static const LV2UI_Descriptor descriptor { frameworkUi->URI, instantiateUi, cleanupUi, frameworkUi->port_event,
                                               uiExtensionData };
    return &descriptor;
}
