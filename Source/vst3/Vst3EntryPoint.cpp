// The VST3 module's factory, wrapped around the framework's so that the component and the controller
// a host creates are the fronts in this folder: the component checks the state a host hands it before
// the framework reads it, and the controller keeps Ardour from waiting on itself. The classes, their
// ids and what they say of themselves stay the framework's.
#include "ComponentFront.h"
#include "ControllerFront.h"

#include <cstring>
#include <string>

// The framework's own factory, renamed at compile time so that this file can export the module's.
extern "C" Steinberg::IPluginFactory* PLUGIN_API quorlFrameworkPluginFactory();

namespace
{
using namespace Steinberg;
using quorl::vst3::sameId;

/** The framework's factory, handing out the fronts. */
class FactoryFront final : public IPluginFactory3, private quorl::vst3::RefCounted
{
public:
    explicit FactoryFront (IPluginFactory* frameworkFactory)
        : inner (frameworkFactory),
          inner2 (quorl::vst3::offered<IPluginFactory2> (inner)),
          inner3 (quorl::vst3::offered<IPluginFactory3> (inner))
    {
    }

    ~FactoryFront() override
    {
        quorl::vst3::releaseOffered (inner3);
        quorl::vst3::releaseOffered (inner2);
        inner->release();
    }

    tresult PLUGIN_API createInstance (FIDString classId, FIDString askedId, void** object) override
    {
        const auto category = categoryOf (classId);
        if (category == kVstAudioEffectClass)
            return createFront<Vst::IComponent, quorl::vst3::ComponentFront> (classId, askedId, object);
        if (category == kVstComponentControllerClass)
            return createFront<Vst::IEditController, quorl::vst3::ControllerFront> (classId, askedId, object);
        return inner->createInstance (classId, askedId, object);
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
    std::string categoryOf (FIDString classId)
    {
        for (int32 i = 0; i < inner->countClasses(); ++i)
        {
            PClassInfo info {};
            if (inner->getClassInfo (i, &info) == kResultOk && sameId (info.cid, reinterpret_cast<const char*> (classId)))
                return std::string (info.category, strnlen (info.category, sizeof (info.category)));
        }
        return {};
    }

    template <typename Interface, typename Front>
    tresult createFront (FIDString classId, FIDString askedId, void** object)
    {
        Interface* made = nullptr;
        if (const auto result = inner->createInstance (classId, Interface::iid, reinterpret_cast<void**> (&made)); result != kResultOk)
        {
            *object = nullptr;
            return result;
        }
        auto* front = new Front (made);
        const auto result = front->queryInterface (askedId, object);
        front->release();
        return result;
    }

    IPluginFactory* inner;
    IPluginFactory2* inner2;
    IPluginFactory3* inner3;
};
} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    auto* framework = quorlFrameworkPluginFactory();
    return framework != nullptr ? new FactoryFront (framework) : nullptr;
}
