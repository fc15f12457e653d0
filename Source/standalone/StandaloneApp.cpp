// The standalone app: the framework's plug-in window and audio set-up, plus the two things a
// musician on a bare machine needs from it: it says so when no audio device opens, instead of
// sitting silently, and it quits cleanly when the session or a service manager sends SIGTERM.

#include <juce_audio_plugin_client/detail/juce_IncludeModuleHeaders.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <atomic>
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

        auto holder = std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false);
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
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        quit();
    }

private:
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

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    juce::ScopedMessageBox messageBox;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication() { return new QuorlStandaloneApp(); }
