#pragma once

#include "Vst3Module.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter",
                                     "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstdint>
#include <memory>
#include <vector>

namespace quorl::hosting
{
/** The plug-in made straight from its module's factory, as a DAW's own VST3 code makes it, not
    through JUCE's hosting (which would reframe what is handed over): the component and the
    controller, initialised with a host context that names the host, connected to each other, and
    given a component handler that notes what the controller calls back. Use from one thread. */
class DirectVst3Instance
{
public:
    DirectVst3Instance (const juce::File& bundle, const juce::String& hostName);
    ~DirectVst3Instance();

    /** False, with the reason in `error`, when the module or either object could not be made. */
    bool isReady() const noexcept { return component != nullptr && controller != nullptr; }
    juce::String error;

    Steinberg::Vst::IComponent& getComponent() { return *component; }
    Steinberg::Vst::IEditController& getController() { return *controller; }

    /** The component's state as the host would store it. */
    std::vector<uint8_t> componentState();

    /** Hands the component these bytes as its state, as a host restoring a project does. */
    Steinberg::tresult setComponentState (const std::vector<uint8_t>& bytes);

    /** Hands the controller the component's state (setComponentState) or its own (setState). */
    Steinberg::tresult tellControllerComponentState (const std::vector<uint8_t>& bytes);
    Steinberg::tresult setControllerState (const std::vector<uint8_t>& bytes);

    /** Every parameter's normalised value, as the controller reports it. */
    std::vector<double> normalisedValues();

    /** What the component handler has seen: restartComponent calls in all, and those made on
        another thread than the one that made this instance. */
    int restartsSeen() const;
    int restartsFromOtherThreads() const;

    /** The teardown Ardour does: the handler taken away, then the controller terminated. */
    void dropHandlerAndTerminateController();

private:
    class Host;
    EnteredModule module;
    std::unique_ptr<Host> host;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    bool controllerTerminated = false;
};
} // namespace quorl::hosting
