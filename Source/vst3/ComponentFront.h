/*
 * Puts one object in front of the framework's audio component and forwards calls through pointers
 * to the interfaces that component offers. The pointers are obtained at construction and stay
 * unchanged until destruction. Those for optional interfaces may be null, and the forwarding
 * methods do not test them: queryInterface hands out such an interface only when its pointer is
 * set, which is what keeps the calls valid. The object deletes itself when its last reference is
 * released.
 */
#pragma once

#include "ComForwarding.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter",
                                     "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace quorl::vst3
{
/** The framework's audio component, with the state a host hands it checked first: the framework
    reads its own framing around our state block before any code of ours runs, so a state it would
    misread is refused here and never reaches it. Every other call is the framework's. */
class ComponentFront final : public Steinberg::Vst::IComponent,
                             public Steinberg::Vst::IAudioProcessor,
                             public Steinberg::Vst::IProcessContextRequirements,
                             public ForwardsUnitInfo,
                             public ForwardsConnectionPoint,
                             private RefCounted
{
public:
    /** Takes over the reference to `frameworkComponent`. */
    explicit ComponentFront (Steinberg::Vst::IComponent* frameworkComponent);
    ~ComponentFront() override;

    // Returns kInvalidArgument for a null stream, and kResultFalse for one that cannot be rewound,
    // is empty or too large, or fails the framing check. Otherwise the result is the framework's.
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;

    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override { return inner->initialize (context); }
    Steinberg::tresult PLUGIN_API terminate() override { return inner->terminate(); }
    Steinberg::tresult PLUGIN_API getControllerClassId (Steinberg::TUID classId) override { return inner->getControllerClassId (classId); }
    Steinberg::tresult PLUGIN_API setIoMode (Steinberg::Vst::IoMode mode) override { return inner->setIoMode (mode); }
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction) override { return inner->getBusCount (type, direction); }

    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction, Steinberg::int32 index,
                                              Steinberg::Vst::BusInfo& bus) override
    {
        return inner->getBusInfo (type, direction, index, bus);
    }

    Steinberg::tresult PLUGIN_API getRoutingInfo (Steinberg::Vst::RoutingInfo& in, Steinberg::Vst::RoutingInfo& out) override { return inner->getRoutingInfo (in, out); }

    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction, Steinberg::int32 index,
                                               Steinberg::TBool state) override
    {
        return inner->activateBus (type, direction, index, state);
    }

    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override { return inner->setActive (state); }
    // The framework writes its state straight to the host's stream. When a host gives these bytes
    // back to setState, they must fit its size limit and pass its framing check.
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override { return inner->getState (state); }

    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numInputs,
                                                      Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOutputs) override
    {
        return audio->setBusArrangements (inputs, numInputs, outputs, numOutputs);
    }

    Steinberg::tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection direction, Steinberg::int32 index,
                                                     Steinberg::Vst::SpeakerArrangement& arrangement) override
    {
        return audio->getBusArrangement (direction, index, arrangement);
    }

    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 size) override { return audio->canProcessSampleSize (size); }
    Steinberg::uint32 PLUGIN_API getLatencySamples() override { return audio->getLatencySamples(); }
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override { return audio->setupProcessing (setup); }
    Steinberg::tresult PLUGIN_API setProcessing (Steinberg::TBool state) override { return audio->setProcessing (state); }
    // Hosts call this on the audio thread, so the front adds just one forwarded call, with no lock
    // and no allocation.
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override { return audio->process (data); }
    Steinberg::uint32 PLUGIN_API getTailSamples() override { return audio->getTailSamples(); }
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override { return contextRequirements->getProcessContextRequirements(); }

    // An id the front does not answer goes to the inner object, and a pointer obtained that way
    // bypasses the front.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID askedId, void** object) override;
    // One override serves all the bases that inherit FUnknown, so the interfaces share a single
    // count. It starts at 1, which is the creator's reference.
    Steinberg::uint32 PLUGIN_API addRef() override { return addReference(); }
    // May delete this object, so nothing of it may be used once the count has reached 0.
    Steinberg::uint32 PLUGIN_API release() override { return releaseReference(); }

private:
    // Owned through the reference the constructor took over. It must stay declared before the two
    // pointers below, whose initialisers query it.
    Steinberg::Vst::IComponent* inner;
    // Null when the inner object does not offer the interface; otherwise it carries a reference
    // that the destructor drops.
    Steinberg::Vst::IAudioProcessor* audio;
    Steinberg::Vst::IProcessContextRequirements* contextRequirements;
};
} // namespace quorl::vst3
