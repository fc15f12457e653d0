#include "BatchRender.h"
#include "FileIdentity.h"
#include "OutputFile.h"
#include "RenderCommand.h"
#include "SignalCleanup.h"
#include "StandardStreams.h"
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
    const auto* name = toStandardError ? "standard error" : "standard output";
    if (standard_streams::wasClosed (toStandardError ? 2 : 1))
        throw ToolError::about (name, "Bad file descriptor");
    auto& stream = toStandardError ? std::cerr : std::cout;
    stream << text << std::flush;
    if (! stream)
        throw ToolError::about (name, "writing failed");
}

int run (const RenderOptions& options)
{
    if (options.batchRow)
        endWithBatch (options.batchParent);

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
        // Opened first, so that an unwritable report fails before any work; replaced whole at the end.
        std::optional<OutputFile> report;
        if (options.report.has_value() && ! options.report->standardStream)
            report.emplace (*options.report);
        const auto outcome = runBatch (options);
        if (options.report.has_value() && options.report->standardStream)
            print (outcome.report, false);
        if (report.has_value())
        {
            const auto text = outcome.report.toStdString();
            auto stream = report->createStream();
            stream->write (text.data(), text.size());
            stream.reset();
            report->commit();
        }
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
                                 || (path->has_value() && ((*path)->standardStream || sameFileAsStandardOutput ((*path)->path)));

    const auto summary = runRender (options);
    if (! options.quiet || options.batchRow)
        print (summary, outputOnStandardOutput);
    return exitOk;
}
} // namespace

int main (int argc, char** argv)
{
    standard_streams::secure();
    signal_cleanup::install();

    // Like the hosts the plug-in lives in, run in the user's locale; numbers are read locale-free.
    std::setlocale (LC_ALL, "");

    try
    {
        // As bytes: a name in another encoding than UTF-8 is still the name of the user's file.
        return run (parseRenderOptions ({ argv + 1, argv + argc }));
    }
    catch (const ToolError& error)
    {
        std::cerr << "ombrel-render: " << error.message << std::endl;
        return error.exitStatus;
    }
}
