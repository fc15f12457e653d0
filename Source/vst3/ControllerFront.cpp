/*
 * Wraps the framework's edit controller and the host's component handler, so that restart requests
 * made during a state call can be held back from certain hosts. initialize recognises the host by
 * name; setComponentHandler copies that answer into a new HandlerBetween and gives it to the
 * framework in place of the host's own handler. setState and setComponentState run through
 * inStateCall, which raises the counter that restartComponent looks at. initialize has to come
 * before setComponentHandler, because a handler keeps the answer it was made with.
 */
#include "ControllerFront.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter",
                                     "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivsthostapplication.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace quorl::vst3
{
using namespace Steinberg;

namespace
{
    /** Ardour (and Mixbus, built on it) names itself through the host context it gives the controller. */
    bool isArdour (FUnknown* context)
    {
        Vst::IHostApplication* host = nullptr;
        if (context == nullptr || context->queryInterface (Vst::IHostApplication::iid, reinterpret_cast<void**> (&host)) != kResultOk
            || host == nullptr)
            return false;

        // Zeroed so that the conversion below finds a terminator even when getName fails without
        // writing.
        Vst::String128 name {};
        const auto named = host->getName (name) == kResultOk;
        host->release();
        const auto text = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
        // The whole name must match, including its case; a name with a version after it would not.
        return named && (text == "Ardour" || text == "Mixbus");
    }
} // namespace

/** Stands between the controller and the host's handler; in Ardour, leaves out the restarts asked
    for during a state call. Everything else goes straight to the host, on the caller's thread. */
class HandlerBetween final : public Vst::IComponentHandler, private RefCounted
{
public:
    // hostHandler must not be null. The new object starts with one reference, which belongs to its
    // creator.
    HandlerBetween (Vst::IComponentHandler* hostHandler, bool leaveOutInStateCalls)
        : host (hostHandler), leaveOut (leaveOutInStateCalls)
    {
        host->addRef();
    }

    ~HandlerBetween() override { host->release(); }

    // Counts instead of setting a flag, so that a state call nested in another does not lift the
    // hold when the inner one ends.
    void enterStateCall() { ++stateCalls; }
    void leaveStateCall() { --stateCalls; }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return host->beginEdit (id); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override { return host->performEdit (id, value); }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return host->endEdit (id); }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        // The framework is told that the restart succeeded. The flags are dropped, not kept for
        // later.
        if (leaveOut && stateCalls > 0)
            return kResultOk;
        return host->restartComponent (flags);
    }

    // The host's other handler interfaces (dirty flag, bus activation...) are answered by the host.
    tresult PLUGIN_API queryInterface (const TUID askedId, void** object) override
    {
        if (sameId (askedId, FUnknown::iid) || sameId (askedId, Vst::IComponentHandler::iid))
        {
            addRef();
            *object = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }
        // A pointer obtained here leads straight to the host, so calls through it do not pass this
        // object.
        return host->queryInterface (askedId, object);
    }

    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override { return releaseReference(); }

private:
    Vst::IComponentHandler* host;
    const bool leaveOut;
    int stateCalls = 0; // state calls come on the host's main thread, as does setComponentHandler
};

ControllerFront::ControllerFront (Vst::IEditController* frameworkController)
    : ForwardsUnitInfo (*frameworkController),
      ForwardsConnectionPoint (*frameworkController),
      inner (frameworkController),
      editController2 (offered<Vst::IEditController2> (inner)),
      midiMapping (offered<Vst::IMidiMapping> (inner)),
      remapParamId (offered<Vst::IRemapParamID> (inner)),
      infoListener (offered<Vst::ChannelContext::IInfoListener> (inner))
{
}

ControllerFront::~ControllerFront()
{
    // Still set when terminate was not called, or when a handler was set after it.
    if (between != nullptr)
        between->release();
    releaseOffered (infoListener);
    releaseOffered (remapParamId);
    releaseOffered (midiMapping);
    releaseOffered (editController2);
    inner->release();
}

tresult PLUGIN_API ControllerFront::initialize (FUnknown* context)
{
    inArdour = isArdour (context);
    return inner->initialize (context);
}

tresult PLUGIN_API ControllerFront::terminate()
{
    // The inner controller keeps its handler while it shuts down and loses it only afterwards. The
    // result of that second step is ignored, so the host gets the one from terminate.
    const auto result = inner->terminate();
    setComponentHandler (nullptr);
    return result;
}

tresult PLUGIN_API ControllerFront::setComponentHandler (Vst::IComponentHandler* handler)
{
    auto* next = handler != nullptr ? new HandlerBetween (handler, inArdour) : nullptr;
    const auto result = inner->setComponentHandler (next);
    // The old handler is released only after the framework has been given the new one, so the
    // framework is not left with a pointer to a deleted object in between.
    if (between != nullptr)
        between->release();
    between = next;
    return result;
}

tresult ControllerFront::inStateCall (tresult (PLUGIN_API Vst::IEditController::*call) (IBStream*), IBStream* state)
{
    // If the state call leads to setComponentHandler, between is replaced. The local pointer and
    // its extra reference keep the first handler alive, so that leaveStateCall lowers the count on
    // the same object that enterStateCall raised.
    auto* handler = between;
    if (handler != nullptr)
    {
        handler->addRef();
        handler->enterStateCall();
    }
    const auto result = (inner->*call) (state);
    if (handler != nullptr)
    {
        // Must come before release, which may delete the handler.
        handler->leaveStateCall();
        handler->release();
    }
    return result;
}

tresult PLUGIN_API ControllerFront::setComponentState (IBStream* state) { return inStateCall (&Vst::IEditController::setComponentState, state); }
tresult PLUGIN_API ControllerFront::setState (IBStream* state) { return inStateCall (&Vst::IEditController::setState, state); }

tresult PLUGIN_API ControllerFront::queryInterface (const TUID askedId, void** object)
{
    // An optional interface the framework's controller lacks leaves own null, and answerFor then
    // asks the inner object. Claiming IUnitInfo or IConnectionPoint without that test would let a
    // host call through a null pointer.
    void* own = nullptr;
    if (sameId (askedId, FUnknown::iid) || sameId (askedId, IPluginBase::iid) || sameId (askedId, Vst::IEditController::iid))
        own = static_cast<Vst::IEditController*> (this);
    else if (sameId (askedId, Vst::IEditController2::iid) && editController2 != nullptr)
        own = static_cast<Vst::IEditController2*> (this);
    else if (sameId (askedId, Vst::IMidiMapping::iid) && midiMapping != nullptr)
        own = static_cast<Vst::IMidiMapping*> (this);
    else if (sameId (askedId, Vst::IRemapParamID::iid) && remapParamId != nullptr)
        own = static_cast<Vst::IRemapParamID*> (this);
    else if (sameId (askedId, Vst::ChannelContext::IInfoListener::iid) && infoListener != nullptr)
        own = static_cast<Vst::ChannelContext::IInfoListener*> (this);
    else if (sameId (askedId, Vst::IUnitInfo::iid) && unitInfo != nullptr)
        own = static_cast<Vst::IUnitInfo*> (this);
    else if (sameId (askedId, Vst::IConnectionPoint::iid) && connection != nullptr)
        own = static_cast<Vst::IConnectionPoint*> (this);

    return answerFor (own, *static_cast<Vst::IEditController*> (this), *inner, askedId, object);
}
} // namespace quorl::vst3
