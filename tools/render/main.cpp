#include "RenderCommand.h"
#include "ToolError.h"

#include <juce_events/juce_events.h>

#include <clocale>
#include <iostream>

int main (int argc, char** argv)
{
    using namespace quorl::render;

    // Like the hosts the plug-in lives in, run in the user's locale; numbers are read locale-free.
    std::setlocale (LC_ALL, "");

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    try
    {
        const auto options = parseRenderOptions (arguments);
        if (options.showHelp)
        {
            std::cout << renderUsage();
            return exitOk;
        }

        // VST3 hosting, the plug-in's editor and its timers all need JUCE's message loop on this thread.
        const juce::ScopedJuceInitialiser_GUI juceRunning;
        std::cout << runRender (options);
        return exitOk;
    }
    catch (const ToolError& error)
    {
        std::cerr << "ombrel-render: " << error.message << std::endl;
        return error.exitStatus;
    }
}
