#pragma once

// What the module's fronts share: reference counting, interface lookup, and the interfaces that
// both the component and the controller pass on unchanged to the framework's objects. A front
// answers for every public interface its inner object offers, so that each one a host gets leads
// back to the front, never around it.
#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter",
                                     "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cstring>

namespace quorl::vst3
{
inline bool sameId (const Steinberg::TUID a, const Steinberg::TUID b) { return std::memcmp (a, b, sizeof (Steinberg::TUID)) == 0; }

/** The inner object's own `Interface`, if it offers one, with a reference of its own. */
template <typename Interface>
Interface* offered (Steinberg::FUnknown* inner)
{
    Interface* found = nullptr;
    if (inner->queryInterface (Interface::iid, reinterpret_cast<void**> (&found)) != Steinberg::kResultOk)
        return nullptr;
    return found;
}

/** A front's answer to queryInterface: `own`, its own interface for the id asked, with a reference
    taken on `self`; without one, the inner object's answer, which the framework's component and
    controller rely on to find each other's private interfaces. */
inline Steinberg::tresult answerFor (void* own, Steinberg::FUnknown& self, Steinberg::FUnknown& inner, const Steinberg::TUID askedId, void** object)
{
    if (own == nullptr)
        return inner.queryInterface (askedId, object);
    self.addRef();
    *object = own;
    return Steinberg::kResultOk;
}

/** Reference counting as the VST3 interfaces expect it, for objects made here. */
class RefCounted
{
public:
    virtual ~RefCounted() = default;

protected:
    Steinberg::uint32 addReference() { return ++references; }

    Steinberg::uint32 releaseReference()
    {
        const auto left = --references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<Steinberg::uint32> references { 1 };
};

/** Drops the reference that `offered` took, when there is one. */
template <typename Interface>
void releaseOffered (Interface*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}

/** IUnitInfo, passed on to the inner object's, when it has one. */
class ForwardsUnitInfo : public Steinberg::Vst::IUnitInfo
{
public:
    explicit ForwardsUnitInfo (Steinberg::FUnknown& inner) : unitInfo (offered<Steinberg::Vst::IUnitInfo> (&inner)) {}
    virtual ~ForwardsUnitInfo() { releaseOffered (unitInfo); }

    Steinberg::int32 PLUGIN_API getUnitCount() override { return unitInfo->getUnitCount(); }
    Steinberg::tresult PLUGIN_API getUnitInfo (Steinberg::int32 index, Steinberg::Vst::UnitInfo& info) override { return unitInfo->getUnitInfo (index, info); }
    Steinberg::int32 PLUGIN_API getProgramListCount() override { return unitInfo->getProgramListCount(); }
    Steinberg::tresult PLUGIN_API getProgramListInfo (Steinberg::int32 index, Steinberg::Vst::ProgramListInfo& info) override { return unitInfo->getProgramListInfo (index, info); }
    Steinberg::tresult PLUGIN_API getProgramName (Steinberg::Vst::ProgramListID list, Steinberg::int32 index, Steinberg::Vst::String128 name) override { return unitInfo->getProgramName (list, index, name); }

    Steinberg::tresult PLUGIN_API getProgramInfo (Steinberg::Vst::ProgramListID list, Steinberg::int32 index, Steinberg::Vst::CString attribute,
                                                  Steinberg::Vst::String128 value) override
    {
        return unitInfo->getProgramInfo (list, index, attribute, value);
    }

    Steinberg::tresult PLUGIN_API hasProgramPitchNames (Steinberg::Vst::ProgramListID list, Steinberg::int32 index) override { return unitInfo->hasProgramPitchNames (list, index); }

    Steinberg::tresult PLUGIN_API getProgramPitchName (Steinberg::Vst::ProgramListID list, Steinberg::int32 index, Steinberg::int16 pitch,
                                                       Steinberg::Vst::String128 name) override
    {
        return unitInfo->getProgramPitchName (list, index, pitch, name);
    }

    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return unitInfo->getSelectedUnit(); }
    Steinberg::tresult PLUGIN_API selectUnit (Steinberg::Vst::UnitID id) override { return unitInfo->selectUnit (id); }

    Steinberg::tresult PLUGIN_API getUnitByBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction, Steinberg::int32 bus,
                                                Steinberg::int32 channel, Steinberg::Vst::UnitID& unit) override
    {
        return unitInfo->getUnitByBus (type, direction, bus, channel, unit);
    }

    Steinberg::tresult PLUGIN_API setUnitProgramData (Steinberg::int32 list, Steinberg::int32 index, Steinberg::IBStream* data) override
    {
        return unitInfo->setUnitProgramData (list, index, data);
    }

protected:
    Steinberg::Vst::IUnitInfo* unitInfo;
};

/** IConnectionPoint, passed on to the inner object's, when it has one. The framework's component and controller find
    each other through the peer they are given, asking it for their own private interfaces, which
    a front passes on to its inner object. */
class ForwardsConnectionPoint : public Steinberg::Vst::IConnectionPoint
{
public:
    explicit ForwardsConnectionPoint (Steinberg::FUnknown& inner) : connection (offered<Steinberg::Vst::IConnectionPoint> (&inner)) {}
    virtual ~ForwardsConnectionPoint() { releaseOffered (connection); }

    Steinberg::tresult PLUGIN_API connect (IConnectionPoint* other) override { return connection->connect (other); }
    Steinberg::tresult PLUGIN_API disconnect (IConnectionPoint* other) override { return connection->disconnect (other); }
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override { return connection->notify (message); }

protected:
    Steinberg::Vst::IConnectionPoint* connection;
};
} // namespace quorl::vst3
