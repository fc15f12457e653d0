#pragma once

#include "ComForwarding.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter",
                                     "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstremapparamid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace quorl::vst3
{
class HandlerBetween;

/** The framework's edit controller, standing between it and the host's component handler so that in
    Ardour it never calls the host back from inside a state call. The framework's controller answers
    setComponentState with a synchronous restartComponent; Ardour 7 hands it the state while holding
    a lock that its restartComponent takes again, and hangs for good. Ardour reads every value back
    itself once the state call has returned, so there that restart is left out; other hosts (the
    framework's own among them) read the new values from it and keep getting it, on their own
    thread, inside the call. Parameter ids, the state format and every other call stay the
    framework's own. */
class ControllerFront final : public Steinberg::Vst::IEditController,
                              public Steinberg::Vst::IEditController2,
                              public Steinberg::Vst::IMidiMapping,
                              public Steinberg::Vst::IRemapParamID,
                              public Steinberg::Vst::ChannelContext::IInfoListener,
                              public ForwardsUnitInfo,
                              public ForwardsConnectionPoint,
                              private RefCounted
{
public:
    /** Takes over the reference to `frameworkController`. */
    explicit ControllerFront (Steinberg::Vst::IEditController* frameworkController);
    ~ControllerFront() override;

    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API setComponentHandler (Steinberg::Vst::IComponentHandler* handler) override;
    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;

    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override { return inner->getState (state); }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return inner->getParameterCount(); }
    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 index, Steinberg::Vst::ParameterInfo& info) override { return inner->getParameterInfo (index, info); }

    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value, Steinberg::Vst::String128 text) override
    {
        return inner->getParamStringByValue (id, value, text);
    }

    Steinberg::tresult PLUGIN_API getParamValueByString (Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* text, Steinberg::Vst::ParamValue& value) override
    {
        return inner->getParamValueByString (id, text, value);
    }

    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override { return inner->normalizedParamToPlain (id, value); }
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override { return inner->plainParamToNormalized (id, value); }
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized (Steinberg::Vst::ParamID id) override { return inner->getParamNormalized (id); }
    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override { return inner->setParamNormalized (id, value); }
    Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override { return inner->createView (name); }

    Steinberg::tresult PLUGIN_API setKnobMode (Steinberg::Vst::KnobMode mode) override { return editController2->setKnobMode (mode); }
    Steinberg::tresult PLUGIN_API openHelp (Steinberg::TBool onlyCheck) override { return editController2->openHelp (onlyCheck); }
    Steinberg::tresult PLUGIN_API openAboutBox (Steinberg::TBool onlyCheck) override { return editController2->openAboutBox (onlyCheck); }

    Steinberg::tresult PLUGIN_API getMidiControllerAssignment (Steinberg::int32 bus, Steinberg::int16 channel, Steinberg::Vst::CtrlNumber number,
                                                               Steinberg::Vst::ParamID& id) override
    {
        return midiMapping->getMidiControllerAssignment (bus, channel, number, id);
    }

    Steinberg::tresult PLUGIN_API getCompatibleParamID (const Steinberg::TUID replaced, Steinberg::Vst::ParamID oldId, Steinberg::Vst::ParamID& newId) override
    {
        return remapParamId->getCompatibleParamID (replaced, oldId, newId);
    }

    Steinberg::tresult PLUGIN_API setChannelContextInfos (Steinberg::Vst::IAttributeList* list) override { return infoListener->setChannelContextInfos (list); }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID askedId, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return addReference(); }
    Steinberg::uint32 PLUGIN_API release() override { return releaseReference(); }

private:
    Steinberg::tresult inStateCall (Steinberg::tresult (PLUGIN_API Steinberg::Vst::IEditController::*call) (Steinberg::IBStream*),
                                    Steinberg::IBStream* state);

    Steinberg::Vst::IEditController* inner;
    Steinberg::Vst::IEditController2* editController2;
    Steinberg::Vst::IMidiMapping* midiMapping;
    Steinberg::Vst::IRemapParamID* remapParamId;
    Steinberg::Vst::ChannelContext::IInfoListener* infoListener;
    HandlerBetween* between = nullptr;
    bool inArdour = false;
};
} // namespace quorl::vst3
