/*
 * Holds a host's saved state back from the framework until it has been read in full and checked,
 * and decides which interfaces the front answers for itself. setState copies the stream into
 * memory, tests the copy and hands that same copy on. queryInterface works from the pointers
 * fetched at construction, so the front does not claim an optional interface that the inner object
 * lacks.
 */
#include "ComponentFront.h"

#include "Vst3StateFraming.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter",
                                     "-Wnon-virtual-dtor")
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <optional>
#include <vector>

namespace quorl::vst3
{
using namespace Steinberg;

namespace
{
    // Far beyond any state this plug-in writes (a few kilobytes), and below what the framework
    // itself would take whole.
    constexpr size_t largestState = 16 * 1024 * 1024;

    /** Everything left in the host's stream, or nothing when it holds more than any state of ours. */
    std::optional<std::vector<uint8_t>> readWhole (IBStream& stream)
    {
        std::vector<uint8_t> bytes;
        uint8_t piece[4096];
        for (;;)
        {
            int32 got = 0;
            const auto status = stream.read (piece, int32 (sizeof (piece)), &got);
            // A count above the buffer size would make the insert below read past piece. A failed
            // read and the end of the stream look alike here: what was gathered so far is
            // returned.
            if (got <= 0 || got > int32 (sizeof (piece)))
                break;
            if (bytes.size() + size_t (got) > largestState)
                return std::nullopt;
            bytes.insert (bytes.end(), piece, piece + got);
            // Bytes that come with a failing status are still kept, then reading stops.
            if (status != kResultOk)
                break;
        }
        return bytes;
    }
} // namespace

ComponentFront::ComponentFront (Vst::IComponent* frameworkComponent)
    : ForwardsUnitInfo (*frameworkComponent),
      ForwardsConnectionPoint (*frameworkComponent),
      inner (frameworkComponent),
      audio (offered<Vst::IAudioProcessor> (inner)),
      contextRequirements (offered<Vst::IProcessContextRequirements> (inner))
{
}

ComponentFront::~ComponentFront()
{
    // The two forwarding base classes hold references of their own and drop them after this body,
    // so the inner object can outlive the release below.
    releaseOffered (contextRequirements);
    releaseOffered (audio);
    inner->release();
}

tresult PLUGIN_API ComponentFront::setState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;
    if (state->seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return kResultFalse;

    auto bytes = readWhole (*state);
    if (! bytes.has_value() || bytes->empty() || ! frameworkCanReadState (bytes->data(), bytes->size()))
        return kResultFalse;

    // The framework reads exactly the bytes checked here, not the host's stream a second time.
    MemoryStream checked (bytes->data(), TSize (bytes->size()));
    return inner->setState (&checked);
}

tresult PLUGIN_API ComponentFront::queryInterface (const TUID askedId, void** object)
{
    // Each cast must come before the conversion to void*, because the interfaces are separate
    // bases with their own addresses. FUnknown is answered with the IComponent one each time, so a
    // host comparing identities sees a single object.
    void* own = nullptr;
    if (sameId (askedId, FUnknown::iid) || sameId (askedId, IPluginBase::iid) || sameId (askedId, Vst::IComponent::iid))
        own = static_cast<Vst::IComponent*> (this);
    else if (sameId (askedId, Vst::IAudioProcessor::iid) && audio != nullptr)
        own = static_cast<Vst::IAudioProcessor*> (this);
    else if (sameId (askedId, Vst::IProcessContextRequirements::iid) && contextRequirements != nullptr)
        own = static_cast<Vst::IProcessContextRequirements*> (this);
    else if (sameId (askedId, Vst::IUnitInfo::iid) && unitInfo != nullptr)
        own = static_cast<Vst::IUnitInfo*> (this);
    else if (sameId (askedId, Vst::IConnectionPoint::iid) && connection != nullptr)
        own = static_cast<Vst::IConnectionPoint*> (this);

    return answerFor (own, *static_cast<Vst::IComponent*> (this), *inner, askedId, object);
}
} // namespace quorl::vst3
