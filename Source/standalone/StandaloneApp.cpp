// The standalone app: the framework's plug-in window and audio set-up, plus what a Linux musician
// needs from it: it follows the desktop's scale, fractional ones included, it starts on JACK when a
// JACK server runs, it says so when no audio device opens,
// instead of sitting silently, and it quits cleanly when the session or a service manager sends
// SIGTERM.

#include <juce_audio_plugin_client/detail/juce_IncludeModuleHeaders.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "desktop/DesktopScale.h"
#include "MessageLookAndFeel.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <iostream>

namespace
{
std::atomic<bool> terminationRequested { false };
static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void requestTermination (int) { terminationRequested.store (true); }

const char* const noDeviceTitle = "No audio device";
const char* const noDeviceMessage =
    "Quorl Ombrel could not open an audio device, so it makes no sound for now. "
    "Connect or free a sound card, then choose it under Options > Audio/MIDI Settings.";

class QuorlStandaloneApp final : public juce::JUCEApplication,
                                 private juce::Timer
{
public:
    QuorlStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = JucePlugin_Name;
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        struct sigaction action {};
        action.sa_handler = requestTermination;
        sigemptyset (&action.sa_mask);
        sigaction (SIGTERM, &action, nullptr);
        // The handler only sets a flag; the message thread turns it into an ordinary quit.
        startTimer (50);

        followDesktopScale();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

        const auto firstStart = ! appProperties.getUserSettings()->containsKey ("audioSetup");
        auto holder = std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false);
        // JACK's inputs are ports the user routes, not a microphone beside the speakers: the
        // framework's guard against feedback would only keep the effect silent there.
        if (firstStart && startOnJackIfItRuns (holder->deviceManager))
            holder->getMuteInputValue().setValue (false);
        const auto hasDevice = holder->deviceManager.getCurrentAudioDevice() != nullptr;

        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, std::move (holder));
        mainWindow->setVisible (true);

        if (! hasDevice)
            reportMissingDevice();
    }

    void shutdown() override
    {
        stopTimer();
        messageBox = {};
        mainWindow = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        quit();
    }

private:
    // The framework follows whole-number desktop scales only (and the monitor's own size); a desktop
    // set to 150 % says so in Xft/DPI alone.
    static void followDesktopScale()
    {
        const auto desktopScale = quorl::desktop::readDesktopScale().dpi;
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        if (! desktopScale.has_value() || display == nullptr || display->scale <= 0.0)
            return;

        const auto beyondTheFrameworks = juce::jlimit (0.5, 4.0, *desktopScale / display->scale);
        if (std::abs (beyondTheFrameworks - 1.0) > 0.01)
            juce::Desktop::getInstance().setGlobalScaleFactor (static_cast<float> (beyondTheFrameworks));
    }

    // A musician who runs a JACK server (or PipeWire's) expects the app on it, where the framework
    // would start on the sound card. Only on a first start: a device chosen since stays chosen.
    static bool startOnJackIfItRuns (juce::AudioDeviceManager& devices)
    {
        for (auto* type : devices.getAvailableDeviceTypes())
        {
            if (type->getTypeName() != "JACK")
                continue;
            type->scanForDevices(); // lists nothing unless a server answers
            if (type->getDeviceNames (false).isEmpty())
                return false;
            devices.setCurrentAudioDeviceType (type->getTypeName(), true);
            return devices.getCurrentAudioDevice() != nullptr;
        }
        return false;
    }

    void reportMissingDevice()
    {
        std::cerr << noDeviceMessage << std::endl;
        const auto options = juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::WarningIcon,
                                                                     noDeviceTitle, noDeviceMessage, {},
                                                                     mainWindow.get());
        messageBox = juce::AlertWindow::showScopedAsync (options, nullptr);
    }

    void timerCallback() override
    {
        if (terminationRequested.exchange (false))
            systemRequestedQuit();
    }

    quorl::standalone::MessageLookAndFeel lookAndFeel; // outlives every window
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    juce::ScopedMessageBox messageBox;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication() { return new QuorlStandaloneApp(); }
