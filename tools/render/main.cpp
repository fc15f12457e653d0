#include "BatchRender.h"
#include "FileIdentity.h"
#include "RenderCommand.h"
#include "SignalCleanup.h"
#include "ToolError.h"

#include <juce_events/juce_events.h>

#include <clocale>
#include <iostream>

namespace
{
using namespace quorl::render;

/** The summary goes to standard output, unless the audio does; not being able to write it is a failure. */
void print (const juce::String& text, bool toStandardError)
{
    auto& stream = toStandardError ? std::cerr : std::cout;
    stream << text << std::flush;
    if (! stream)
        throw ToolError { juce::String (toStandardError ? "standard error" : "standard output") + ": writing failed" };
}

/** Strict UTF-8: every lead byte followed by its continuation bytes, none overlong. (The framework's
    own check takes a Latin-1 "é." for a character.) */
bool isUtf8 (const char* text)
{
    for (const auto* byte = reinterpret_cast<const unsigned char*> (text); *byte != 0;)
    {
        const auto lead = *byte++;
        const auto extra = lead < 0x80 ? 0 : lead >= 0xc2 && lead < 0xe0 ? 1 : lead >= 0xe0 && lead < 0xf0 ? 2 : lead >= 0xf0 && lead < 0xf5 ? 3 : -1;
        if (extra < 0)
            return false;
        for (int i = 0; i < extra; ++i)
            if ((*byte++ & 0xc0) != 0x80)
                return false;
    }
    return true;
}

/** The framework's strings are UTF-8: other bytes would silently become other characters (a Latin-1
    "é" a tab), so a name in another encoding is refused rather than changed into another file's. */
juce::StringArray readArguments (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
    {
        if (! isUtf8 (argv[i]))
            throw ToolError::usage ("argument " + juce::String (i) + " is not UTF-8 text; this tool takes file names in UTF-8 only"
                                    " (rename the file, e.g. with convmv)");
        arguments.add (juce::CharPointer_UTF8 (argv[i]));
    }
    return arguments;
}

int run (const RenderOptions& options)
{
    if (options.showHelp)
    {
        print (renderUsage(), false);
        return exitOk;
    }

    if (options.showVersion)
    {
        print ("ombrel-render " QUORL_VERSION "\n", false);
        return exitOk;
    }

    if (options.isBatch())
    {
        const auto outcome = runBatch (options);
        if (! options.quiet)
            print (outcome.table, false);
        else
            for (const auto& error : outcome.errors) // quiet hides the table, never a failure
                print ("ombrel-render: " + error + "\n", true);
        return outcome.errors.isEmpty() ? exitOk : exitFailure;
    }

    // VST3 hosting, the plug-in's editor and its timers all need JUCE's message loop on this thread.
    const juce::ScopedJuceInitialiser_GUI juceRunning;
    if (options.listParameters)
    {
        print (listParameters (options), false);
        return exitOk;
    }

    // The summary stays out of standard output when any output (audio, plot, state) goes there.
    auto outputOnStandardOutput = false;
    for (const auto* path : { &options.output, &options.plot, &options.editorPicture, &options.saveState })
        outputOnStandardOutput = outputOnStandardOutput
                                 || (path->has_value() && ((*path)->standardStream || sameFileAsStandardOutput ((*path)->file)));

    const auto summary = runRender (options);
    if (! options.quiet || options.batchRow)
        print (summary, outputOnStandardOutput);
    return exitOk;
}
} // namespace

int main (int argc, char** argv)
{
    signal_cleanup::install();

    // Like the hosts the plug-in lives in, run in the user's locale; numbers are read locale-free.
    std::setlocale (LC_ALL, "");

    try
    {
        return run (parseRenderOptions (readArguments (argc, argv)));
    }
    catch (const ToolError& error)
    {
        std::cerr << "ombrel-render: " << error.message << std::endl;
        return error.exitStatus;
    }
}
