// The VST3 module's factory, wrapped so that in Ardour the edit controller never calls the host back
// from inside a state call. The framework's controller answers setComponentState with a synchronous
// restartComponent; Ardour 7 hands it the state while holding a lock that its restartComponent takes
// again, and hangs for good. There such a restart is sent a moment later, from the message thread,
// with the same flags. Other hosts (the framework's own among them) read the new values from that
// synchronous call, so they keep getting it. Parameter ids, the state format and every other call
// stay the framework's own.
#include <juce_events/juce_events.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter",
                                     "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cstring>

// The framework's own factory, renamed at compile time so that this file can export the module's.
extern "C" Steinberg::IPluginFactory* PLUGIN_API quorlFrameworkPluginFactory();

namespace
{
using namespace Steinberg;

bool sameId (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

/** Ardour (and Mixbus, built on it) names itself through the host context it gives the controller. */
bool isArdour (FUnknown* context)
{
    Vst::IHostApplication* host = nullptr;
    if (context == nullptr || context->queryInterface (Vst::IHostApplication::iid, reinterpret_cast<void**> (&host)) != kResultOk
        || host == nullptr)
        return false;

    Vst::String128 name {};
    const auto named = host->getName (name) == kResultOk;
    host->release();
    const auto text = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
    return named && (text == "Ardour" || text == "Mixbus");
}

/** Reference counting as the VST3 interfaces expect it, for objects made here. */
class RefCounted
{
public:
    virtual ~RefCounted() = default;

protected:
    uint32 addReference() { return ++references; }

    uint32 releaseReference()
    {
        const auto left = --references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32> references { 1 };
};

/** Stands between the controller and the host's handler; holds back restarts asked for during a
    state call and delivers them on the message thread. */
class HandlerBetween final : public Vst::IComponentHandler, private RefCounted, private juce::AsyncUpdater
{
public:
    HandlerBetween (Vst::IComponentHandler* hostHandler, bool holdBackInStateCalls)
        : host (hostHandler), holdBack (holdBackInStateCalls)
    {
        host->addRef();
    }

    ~HandlerBetween() override
    {
        cancelPendingUpdate();
        host->release();
    }

    void enterStateCall() { ++stateCalls; }
    void leaveStateCall() { --stateCalls; }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return host->beginEdit (id); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override { return host->performEdit (id, value); }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return host->endEdit (id); }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (! holdBack || stateCalls.load() == 0)
            return host->restartComponent (flags);

        heldFlags.fetch_or (flags);
        triggerAsyncUpdate();
        return kResultOk;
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
        return host->queryInterface (askedId, object);
    }

    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override { return releaseReference(); }

private:
    void handleAsyncUpdate() override
    {
        if (const auto flags = heldFlags.exchange (0); flags != 0)
            host->restartComponent (flags);
    }

    Vst::IComponentHandler* host;
    const bool holdBack;
    std::atomic<int> stateCalls { 0 };
    std::atomic<int32> heldFlags { 0 };
};

/** The framework's edit controller, with its state calls marked for the handler in between. Other
    interfaces the host asks for are the controller's own. */
class ControllerFront final : public Vst::IEditController, private RefCounted
{
public:
    explicit ControllerFront (Vst::IEditController* frameworkController) : inner (frameworkController) {}

    ~ControllerFront() override
    {
        if (between != nullptr)
            between->release();
        inner->release();
    }

    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handler) override
    {
        auto* next = handler != nullptr ? new HandlerBetween (handler, inArdour) : nullptr;
        const auto result = inner->setComponentHandler (next);
        if (between != nullptr)
            between->release();
        between = next;
        return result;
    }

    tresult PLUGIN_API setComponentState (IBStream* state) override
    {
        const StateCall call (between);
        return inner->setComponentState (state);
    }

    tresult PLUGIN_API setState (IBStream* state) override
    {
        const StateCall call (between);
        return inner->setState (state);
    }

    tresult PLUGIN_API initialize (FUnknown* context) override
    {
        inArdour = isArdour (context);
        return inner->initialize (context);
    }
    tresult PLUGIN_API terminate() override { return inner->terminate(); }
    tresult PLUGIN_API getState (IBStream* state) override { return inner->getState (state); }
    int32 PLUGIN_API getParameterCount() override { return inner->getParameterCount(); }
    tresult PLUGIN_API getParameterInfo (int32 index, Vst::ParameterInfo& info) override { return inner->getParameterInfo (index, info); }

    tresult PLUGIN_API getParamStringByValue (Vst::ParamID id, Vst::ParamValue value, Vst::String128 text) override
    {
        return inner->getParamStringByValue (id, value, text);
    }

    tresult PLUGIN_API getParamValueByString (Vst::ParamID id, Vst::TChar* text, Vst::ParamValue& value) override
    {
        return inner->getParamValueByString (id, text, value);
    }

    Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue value) override { return inner->normalizedParamToPlain (id, value); }
    Vst::ParamValue PLUGIN_API plainParamToNormalized (Vst::ParamID id, Vst::ParamValue value) override { return inner->plainParamToNormalized (id, value); }
    Vst::ParamValue PLUGIN_API getParamNormalized (Vst::ParamID id) override { return inner->getParamNormalized (id); }
    tresult PLUGIN_API setParamNormalized (Vst::ParamID id, Vst::ParamValue value) override { return inner->setParamNormalized (id, value); }
    IPlugView* PLUGIN_API createView (FIDString name) override { return inner->createView (name); }

    tresult PLUGIN_API queryInterface (const TUID askedId, void** object) override
    {
        if (sameId (askedId, FUnknown::iid) || sameId (askedId, IPluginBase::iid) || sameId (askedId, Vst::IEditController::iid))
        {
            addRef();
            *object = static_cast<Vst::IEditController*> (this);
            return kResultOk;
        }
        return inner->queryInterface (askedId, object);
    }

    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override { return releaseReference(); }

private:
    struct StateCall
    {
        explicit StateCall (HandlerBetween* h) : handler (h)
        {
            if (handler != nullptr)
            {
                handler->addRef();
                handler->enterStateCall();
            }
        }

        ~StateCall()
        {
            if (handler != nullptr)
            {
                handler->leaveStateCall();
                handler->release();
            }
        }

        HandlerBetween* handler;
    };

    Vst::IEditController* inner;
    HandlerBetween* between = nullptr;
    bool inArdour = false;
};

/** The framework's factory, handing out the controller with the front above. */
class FactoryFront final : public IPluginFactory3, private RefCounted
{
public:
    explicit FactoryFront (IPluginFactory* frameworkFactory) : inner (frameworkFactory)
    {
        inner->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&inner2));
        inner->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&inner3));
    }

    ~FactoryFront() override
    {
        for (auto* f : { static_cast<FUnknown*> (inner3), static_cast<FUnknown*> (inner2), static_cast<FUnknown*> (inner) })
            if (f != nullptr)
                f->release();
    }

    tresult PLUGIN_API createInstance (FIDString classId, FIDString askedId, void** object) override
    {
        if (! isControllerClass (classId))
            return inner->createInstance (classId, askedId, object);

        Vst::IEditController* controller = nullptr;
        if (const auto result = inner->createInstance (classId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
            result != kResultOk)
        {
            *object = nullptr;
            return result;
        }
        auto* front = new ControllerFront (controller);
        const auto result = front->queryInterface (askedId, object);
        front->release();
        return result;
    }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override { return inner->getFactoryInfo (info); }
    int32 PLUGIN_API countClasses() override { return inner->countClasses(); }
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override { return inner->getClassInfo (index, info); }
    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override { return inner2 != nullptr ? inner2->getClassInfo2 (index, info) : kNotImplemented; }
    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override { return inner3 != nullptr ? inner3->getClassInfoUnicode (index, info) : kNotImplemented; }
    tresult PLUGIN_API setHostContext (FUnknown* context) override { return inner3 != nullptr ? inner3->setHostContext (context) : kNotImplemented; }

    tresult PLUGIN_API queryInterface (const TUID askedId, void** object) override
    {
        const auto offered = sameId (askedId, FUnknown::iid) || sameId (askedId, IPluginFactory::iid)
                          || (sameId (askedId, IPluginFactory2::iid) && inner2 != nullptr)
                          || (sameId (askedId, IPluginFactory3::iid) && inner3 != nullptr);
        if (! offered)
        {
            *object = nullptr;
            return kNoInterface;
        }
        addRef();
        *object = static_cast<IPluginFactory3*> (this);
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override { return releaseReference(); }

private:
    bool isControllerClass (FIDString classId)
    {
        for (int32 i = 0; i < inner->countClasses(); ++i)
        {
            PClassInfo info {};
            if (inner->getClassInfo (i, &info) == kResultOk
                && std::strcmp (info.category, kVstComponentControllerClass) == 0
                && sameId (info.cid, reinterpret_cast<const char*> (classId)))
                return true;
        }
        return false;
    }

    IPluginFactory* inner;
    IPluginFactory2* inner2 = nullptr;
    IPluginFactory3* inner3 = nullptr;
};
} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    auto* framework = quorlFrameworkPluginFactory();
    return framework != nullptr ? new FactoryFront (framework) : nullptr;
}
