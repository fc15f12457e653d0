// Arbitrary atoms on the built LV2 library's control input, and arbitrary properties handed to its
// state restore, through the library's own entry points as an LV2 host calls them. The first byte
// chooses: even, the rest is the events of one block's input sequence; odd, the rest is the value
// of every property the restore asks for, with the type named by the second byte.
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
/** Mapped first and in this order, so that the seeds can name them by number: 1 for the first. */
const char* const knownUris[] {
    // Add new URIs only at the end: an entry put in the middle shifts every number after it, and
    // with it the meaning of existing seeds. Even at the end the count changes which type a
    // restore input picks: with these 26 entries a second byte of 26 wraps to number 1, with 27 it
    // would name the new one.
    LV2_ATOM__Sequence, LV2_ATOM__Object,  LV2_ATOM__Blank,      LV2_ATOM__Float,         LV2_ATOM__Double,
    LV2_ATOM__Int,      LV2_ATOM__Long,    LV2_ATOM__URID,       LV2_TIME__Position,      LV2_TIME__frame,
    LV2_TIME__speed,    LV2_TIME__bar,     LV2_TIME__barBeat,    LV2_TIME__beat,          LV2_TIME__beatUnit,
    LV2_TIME__beatsPerBar, LV2_TIME__beatsPerMinute, LV2_PATCH__Set, LV2_PATCH__Get,      LV2_PATCH__property,
    LV2_PATCH__value,   "urn:quorl-audio:ombrel:intensity", "urn:quorl-audio:ombrel:sequencerLength",
    LV2_ATOM__String,   "urn:quorl-audio:ombrel:StateString", "urn:quorl-audio:ombrel:Program",
};

struct UridMap
{
    // The table is filled in the body, after the member urids has been constructed, so nothing can
    // be mapped ahead of the known URIs.
    UridMap()
    {
        for (const auto* uri : knownUris)
            map (uri);
    }

    // The size is read before the insertion, so the first URI gets 1, the second 2 and so on. For
    // a URI already present emplace inserts nothing and returns the old entry, which keeps numbers
    // stable. 0 is never handed out, since LV2 reserves it for "no URID".
    LV2_URID map (const char* uri) { return urids.emplace (uri, LV2_URID (urids.size() + 1)).first->second; }

    std::map<std::string, LV2_URID> urids;
    // The lambda captures nothing, so it converts to the C function pointer LV2 expects, and the
    // object travels in the handle. The handle is this object's address, so a UridMap must stay
    // where it was built.
    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
};

constexpr uint32_t longestBlock = 512;
constexpr size_t atomRoom = 1 << 16;

/** The library loaded and one instance of it, as a host keeps them for the whole run. */
struct Host
{
    // The steps follow the order LV2 demands: instantiate, connect the ports, activate, and only
    // then run. The members below are already initialised here, so the features and buffers are
    // ready to be passed on.
    Host()
    {
        library = dlopen (QUORL_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        // A failed step leaves a null that the next one passes along, so the single check below
        // covers a missing library, a missing symbol and a missing descriptor.
        const auto entry = library != nullptr ? reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor")) : nullptr;
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            std::abort();

        const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
        instance = descriptor->instantiate (descriptor, 48000.0, QUORL_LV2_BUNDLE "/", features);
        state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        if (instance == nullptr || state == nullptr)
            std::abort();

        // Ports 0 and 1 are the audio inputs, held at 0.25 and -0.25; 2 and 3 are the outputs that
        // run() checks.
        for (uint32_t port = 0; port < 4; ++port)
            descriptor->connect_port (instance, port, audio[port].data());
        descriptor->connect_port (instance, 4, input.data());
        descriptor->connect_port (instance, 5, output.data());
        descriptor->connect_port (instance, 6, &latency);
        descriptor->connect_port (instance, 7, &freeWheeling);
        descriptor->activate (instance);
    }

    // Both atom headers are written anew for every block: the input's size must match the events
    // just copied, and the output's must state the room available, because the plug-in replaces it
    // with what it wrote.
    void run (const uint8_t* events, size_t size, uint32_t samples)
    {
        auto& sequence = *reinterpret_cast<LV2_Atom_Sequence*> (input.data());
        const auto room = atomRoom - sizeof (LV2_Atom_Sequence);
        // The header takes 16 of the 65536 bytes, so at most 65520 bytes of events are kept.
        size = std::min (size, room);
        // An atom's size leaves out its own 8-byte header but counts the sequence body: no events
        // give 8, 24 bytes of events give 32.
        sequence.atom = { uint32_t (sizeof (LV2_Atom_Sequence_Body) + size), urids.map (LV2_ATOM__Sequence) };
        sequence.body = { 0, 0 };
        // The events start right behind the body. The test matters for the call with a null
        // pointer, which memcpy does not allow even for zero bytes.
        if (size > 0)
            std::memcpy (&sequence + 1, events, size);
        *reinterpret_cast<LV2_Atom*> (output.data()) = { uint32_t (atomRoom - sizeof (LV2_Atom)), urids.map ("http://lv2plug.in/ns/ext/atom#Chunk") };

        descriptor->run (instance, samples);
        for (uint32_t port = 2; port < 4; ++port)
            for (uint32_t n = 0; n < samples; ++n)
                if (! std::isfinite (audio[port][n]))
                    std::abort();
    }

    void restore (const uint8_t* value, size_t size, uint32_t type)
    {
        struct Offered
        {
            const uint8_t* value;
            size_t size;
            uint32_t type;
        } offered { value, size, type };
        // The key is ignored, so each property asked for gets the same bytes and type. The pointer
        // returned leads into the fuzzer's input, which outlives the restore call.
        const auto retrieve = [] (LV2_State_Handle handle, uint32_t, size_t* valueSize, uint32_t* valueType, uint32_t* flags) -> const void*
        {
            const auto& o = *static_cast<const Offered*> (handle);
            *valueSize = o.size;
            *valueType = o.type;
            *flags = LV2_STATE_IS_POD;
            return o.value;
        };
        const LV2_Feature* features[] { &mapFeature, nullptr };
        state->restore (instance, retrieve, &offered, 0, features);
    }

    // Declared ahead of the options, whose initialisers call map(): members are initialised in
    // order of declaration.
    UridMap urids;
    std::array<std::vector<float>, 4> audio { std::vector<float> (longestBlock, 0.25f), std::vector<float> (longestBlock, -0.25f),
                                              std::vector<float> (longestBlock), std::vector<float> (longestBlock) };
    // Elements of 64 bits give the buffers the 8-byte alignment that atoms require.
    std::vector<uint64_t> input = std::vector<uint64_t> (atomRoom / 8), output = std::vector<uint64_t> (atomRoom / 8);
    float latency = 0.0f, freeWheeling = 0.0f;

    int32_t maxBlock = int32_t (longestBlock), minBlock = 1;
    // The entries point at the two members above, and the zeroed last one ends the list.
    LV2_Options_Option options[3] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature }, optionsFeature { LV2_OPTIONS__options, options },
        boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* state = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Kept for the whole run, never torn down: libFuzzer leaves through exit().
    static auto* host = new Host();
    if (size < 2)
        return 0;

    // With a second byte of 63 an even input runs 64 samples; being one byte, it reaches 256 at
    // most. In an odd input 23 selects number 24, LV2_ATOM__String.
    if ((data[0] & 1) == 0)
        host->run (data + 2, size - 2, 1 + data[1] % longestBlock);
    else
        host->restore (data + 2, size - 2, 1 + data[1] % uint32_t (std::size (knownUris)));
    // One more block without events, so that a state left behind by either path shows up as a
    // sample that is not finite.
    host->run (nullptr, 0, 64);
    return 0;
}
