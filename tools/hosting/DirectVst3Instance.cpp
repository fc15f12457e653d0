/*
 * Builds a VST3 plug-in by hand from its module's factory and keeps the component and the
 * controller as separate objects. The constructor goes from module to factory to component, asks
 * the component which controller class belongs to it, then connects the pair and passes the
 * component's state across. The state methods wrap plain bytes in a memory stream for the length
 * of one call. One Host object serves as context for both objects and as the controller's handler,
 * and counts restart requests. The destructor undoes the construction in reverse and leaves the
 * module until last.
 */
#include "DirectVst3Instance.h"

#include "PluginFactoryInfo.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter",
                                     "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace quorl::hosting
{
using namespace Steinberg;

/** The host application and its component handler, in one object as Ardour has them. Lives on the
    stack of its instance; the plug-in's references to it are only counted. */
class DirectVst3Instance::Host final : public Vst::IHostApplication, public Vst::IComponentHandler
{
public:
    explicit Host (const juce::String& hostName) : name (hostName) {}

    tresult PLUGIN_API getName (Vst::String128 text) override
    {
        const auto utf16 = name.toUTF16();
        // At most 127 units are copied, so the terminating zero fits into the 128 of a String128.
        // For the name "Ardour" six are copied and text[6] becomes 0.
        const auto count = std::min<size_t> (utf16.length(), 127);
        std::memcpy (text, utf16.getAddress(), count * sizeof (Vst::TChar));
        text[count] = 0;
        return kResultOk;
    }

    // The host makes no objects, such as messages, for the plug-in. The out pointer is nulled
    // before refusing, so a caller that tests only the pointer also sees the refusal.
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }

    // Edits are accepted and dropped; the handler keeps no parameter values.
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32) override
    {
        // The counters are atomic because a plug-in may make this call from a thread of its own,
        // while the instance's thread reads them.
        ++restarts;
        if (std::this_thread::get_id() != owner)
            ++restartsElsewhere;
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID askedId, void** object) override
    {
        // Both bases derive from FUnknown, so a request for FUnknown must pick one of them. It is
        // answered through IHostApplication each time, which keeps the object's identity the same
        // for every caller.
        if (std::memcmp (askedId, Vst::IHostApplication::iid, sizeof (TUID)) == 0 || std::memcmp (askedId, FUnknown::iid, sizeof (TUID)) == 0)
            *object = static_cast<Vst::IHostApplication*> (this);
        else if (std::memcmp (askedId, Vst::IComponentHandler::iid, sizeof (TUID)) == 0)
            *object = static_cast<Vst::IComponentHandler*> (this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }

    // The constant result means that a release from the plug-in can't delete the host. Its life is
    // decided by the unique_ptr in DirectVst3Instance.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::atomic<int> restarts { 0 }, restartsElsewhere { 0 };

private:
    const juce::String name;
    // Taken while the Host is constructed, hence the thread that constructs the instance.
    const std::thread::id owner = std::this_thread::get_id();
};

namespace
{
    // A non-null result carries a reference that the caller has to release. A null object and a
    // refused interface both give null.
    template <typename Interface>
    Interface* asked (FUnknown* object)
    {
        Interface* found = nullptr;
        if (object == nullptr || object->queryInterface (Interface::iid, reinterpret_cast<void**> (&found)) != kResultOk)
            return nullptr;
        return found;
    }

    /** Both ends of the component and controller's connection, or neither. */
    void connectBoth (FUnknown* component, FUnknown* controller, bool join)
    {
        auto* a = asked<Vst::IConnectionPoint> (component);
        auto* b = asked<Vst::IConnectionPoint> (controller);
        if (a != nullptr && b != nullptr)
        {
            if (join)
            {
                a->connect (b);
                b->connect (a);
            }
            else
            {
                a->disconnect (b);
                b->disconnect (a);
            }
        }
        // Each end is released even when the other was not found, since asked() took a reference
        // on whichever it did find.
        for (auto* end : { a, b })
            if (end != nullptr)
                end->release();
    }
} // namespace

DirectVst3Instance::DirectVst3Instance (const juce::File& bundle, const juce::String& hostName)
    : module (getModuleBinary (bundle)), host (std::make_unique<Host> (hostName))
{
    using GetFactory = IPluginFactory* (*)();
    const auto getFactory = reinterpret_cast<GetFactory> (module.getFunction ("GetPluginFactory"));
    // The factory is requested only after ModuleEntry has succeeded, as the module contract
    // demands. The reference it returns is held until the destructor.
    factory = module.isEntered() && getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
    {
        error = "the module or its factory cannot be opened";
        return;
    }

    // Stops at the first audio effect class that yields a component. If creation fails the pointer
    // stays null and the next class is tried.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    }
    TUID controllerId {};
    // The order matters: the component is initialised before it is asked for its controller's
    // class id. On failure the controller stays null, so isReady() is false.
    if (component == nullptr || component->initialize (static_cast<Vst::IHostApplication*> (host.get())) != kResultOk
        || component->getControllerClassId (controllerId) != kResultOk)
    {
        error = "no component";
        return;
    }
    factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
    if (controller == nullptr || controller->initialize (static_cast<Vst::IHostApplication*> (host.get())) != kResultOk)
    {
        error = "no controller";
        return;
    }
    connectBoth (component, controller, true);
    controller->setComponentHandler (host.get());
    // The controller starts with its own defaults; reading the component's state brings its
    // parameter values in line with the component.
    tellControllerComponentState (componentState());
}

DirectVst3Instance::~DirectVst3Instance()
{
    if (controller != nullptr)
    {
        connectBoth (component, controller, false);
        // The controller may already have been terminated by hand, and the flag prevents a second
        // terminate. Its reference is still held then and is released below.
        if (! controllerTerminated)
            dropHandlerAndTerminateController();
        controller->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    // The factory's code lies in the module, so it is released here, before the members are
    // destroyed. The module is declared first and is therefore the last of them to go.
    if (factory != nullptr)
        factory->release();
}

std::vector<uint8_t> DirectVst3Instance::componentState()
{
    MemoryStream stream;
    if (component->getState (&stream) != kResultOk)
        return {};
    // The bytes are copied into the vector before the stream, which owns them, is destroyed.
    const auto* data = reinterpret_cast<const uint8_t*> (stream.getData());
    return { data, data + stream.getSize() };
}

namespace
{
    template <typename Call>
    tresult handOver (const std::vector<uint8_t>& bytes, Call&& call)
    {
        // The stream reads a copy, so that nothing the plug-in does can write into the caller's bytes.
        auto copy = bytes;
        // The stream only wraps the copy, and both end with this call, so the plug-in has to read
        // what it needs before returning.
        MemoryStream stream (copy.data(), TSize (copy.size()));
        return call (&stream);
    }
} // namespace

tresult DirectVst3Instance::setComponentState (const std::vector<uint8_t>& bytes)
{
    // Only the component is told. A caller that wants the controller to follow passes the same
    // bytes to tellControllerComponentState().
    return handOver (bytes, [this] (IBStream* stream) { return component->setState (stream); });
}

tresult DirectVst3Instance::tellControllerComponentState (const std::vector<uint8_t>& bytes)
{
    return handOver (bytes, [this] (IBStream* stream) { return controller->setComponentState (stream); });
}

tresult DirectVst3Instance::setControllerState (const std::vector<uint8_t>& bytes)
{
    return handOver (bytes, [this] (IBStream* stream) { return controller->setState (stream); });
}

std::vector<double> DirectVst3Instance::normalisedValues()
{
    std::vector<double> values;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        // A parameter whose info can't be read is skipped, so the result can be shorter than the
        // parameter count and later values then move up.
        if (controller->getParameterInfo (i, info) == kResultOk)
            values.push_back (controller->getParamNormalized (info.id));
    }
    return values;
}

int DirectVst3Instance::restartsSeen() const { return host->restarts; }
int DirectVst3Instance::restartsFromOtherThreads() const { return host->restartsElsewhere; }

// The handler goes first, so the controller has none to call while it terminates. The pointer is
// kept, because the destructor still has to disconnect and release the controller.
void DirectVst3Instance::dropHandlerAndTerminateController()
{
    controller->setComponentHandler (nullptr);
    controller->terminate();
    controllerTerminated = true;
}
} // namespace quorl::hosting
