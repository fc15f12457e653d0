/*
 * Runs one render from checked options to closing summary. runRender() refuses clashing files and
 * unusable input first, opens every output, then loads and prepares the plug-in and applies the
 * settings. stream() carries the audio through in pieces, measuring it before and after the
 * plug-in, and what it saw feeds the plot and the summary. Outputs are committed last, after
 * everything has been written, so a ToolError thrown earlier leaves the regular files they would
 * replace untouched.
 */
#include "RenderCommand.h"

#include "AudioInput.h"
#include "AudioOutput.h"
#include "DemoLoop.h"
#include "HostedEditorPicture.h"
#include "FactoryPresetNames.h"
#include "FileIdentity.h"
#include "NumberText.h"
#include "OmbrelParameters.h"
#include "OutputFile.h"
#include "ProgressBar.h"
#include "RenderSummary.h"
#include "StateFiles.h"
#include "ToolError.h"
#include "WaveformPlot.h"

#include <BlockRenderer.h>
#include <PluginHost.h>

#include <cmath>
#include <iostream>

namespace quorl::render
{
namespace
{
    const juce::String bundleName { "Quorl Ombrel.vst3" };

    // Frames read, processed and written at a time: the memory a render needs, whatever its length.
    constexpr int framesPerPiece = 1 << 16;

    // The rates the plug-in is made for, from telephone audio to eight times a studio's 96 kHz; its
    // 8x oversampling beyond that, or a rate below it, is not a sound anyone asked for.
    constexpr double lowestSampleRate = 8000.0, highestSampleRate = 768000.0;

    void refuseImpossibleRate (const AudioInput& input)
    {
        if (input.sampleRate < lowestSampleRate || input.sampleRate > highestSampleRate)
        {
            const auto whole = [] (double rate) { return juce::String (static_cast<juce::int64> (std::llround (rate))); };
            throw ToolError::about (input.name, "a sample rate of " + whole (input.sampleRate) + " Hz; the plug-in runs at "
                                                    + whole (lowestSampleRate) + " to " + whole (highestSampleRate) + " Hz");
        }
    }

    /** How much of a state file the plug-in took: all of its parameters, or some. */
    struct StateApplied
    {
        int values = 0, ofParameters = 0;
    };

    // Lists the settings in the order applySettings() applies them, for the plot's title and the
    // summary. A state file that set 30 of 42 parameters adds "(30 of 42 values applied)"; a
    // complete one adds no count.
    juce::String describeSettings (const RenderOptions& options, StateApplied fromState)
    {
        juce::StringArray parts;
        if (options.state.has_value())
            parts.add ("state " + printable (fileNameOf (*options.state))
                       + (fromState.values < fromState.ofParameters ? " (" + juce::String (fromState.values) + " of "
                                                                          + juce::String (fromState.ofParameters) + " values applied)"
                                                                    : juce::String()));
        // The lookup is dereferenced at once, here and in applySettings(), so a non-empty preset
        // has to name a factory preset.
        if (options.preset.isNotEmpty())
            parts.add ("preset \"" + findFactoryPreset (options.preset)->name + "\"");
        for (const auto& [id, value] : options.assignments)
            parts.add (id + "=" + numberText (value));
        if (options.pattern.isNotEmpty())
            parts.add ("pattern " + options.pattern);

        parts.add (numberText (static_cast<float> (options.beatsPerMinute)) + " BPM");
        parts.add ("block " + juce::String (options.blockSize));
        return parts.joinIntoString (", ");
    }

    // `parameters` is built on `*instance` and declared after it, so it is destroyed first, while
    // the plug-in still exists.
    struct LoadedPlugin
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        std::unique_ptr<OmbrelParameters> parameters;
    };

    LoadedPlugin loadOmbrel (const RenderOptions& options, double sampleRate)
    {
        const auto bundle = options.bundle.value_or (findDefaultBundle());
        juce::String loadError;
        LoadedPlugin plugin;
        plugin.instance = hosting::loadPlugin (bundle, sampleRate, options.blockSize, loadError);
        if (plugin.instance == nullptr)
            throw ToolError::aboutFile (bundle, loadError);

        try
        {
            plugin.parameters = std::make_unique<OmbrelParameters> (*plugin.instance);
        }
        catch (const ToolError& error)
        {
            // Thrown again with the bundle's name, which the parameter code was not given.
            throw ToolError::aboutFile (bundle, error.message);
        }

        return plugin;
    }

    // The order decides who wins: the state file first, then the preset, then single assignments,
    // then the pattern. A value given by id therefore overrides the same parameter in the preset.
    StateApplied applySettings (juce::AudioPluginInstance& plugin, OmbrelParameters& parameters, const RenderOptions& options)
    {
        StateApplied fromState { 0, parameters.size() };
        // The callback tells the loader which ids this plug-in has; the count that comes back is
        // compared with parameters.size() in describeSettings().
        if (options.state.has_value())
            fromState.values = loadStateFile (plugin, *options.state, [&] (const juce::String& id) { return parameters.has (id); });

        if (options.preset.isNotEmpty())
            parameters.applyPreset (*findFactoryPreset (options.preset));

        for (const auto& [id, value] : options.assignments)
            parameters.set (id, value);

        if (options.pattern.isNotEmpty())
            parameters.applyPattern (options.pattern);

        return fromState;
    }

    /** Refuses, before any work, two of the input and the outputs that are one file. */
    void refuseCoincidingFiles (const RenderOptions& options)
    {
        std::vector<NamedPath> paths;
        // The demo has no input file, so inputs[0] must not be touched then.
        if (! options.demo)
            paths.push_back ({ "the input", options.inputs[0], true });
        paths.push_back ({ "-o", *options.output, false });
        // The pairs point at the options rather than copying them, hence the double dereference
        // below.
        for (const auto& [role, path] : { std::pair { "--plot", &options.plot },
                                          std::pair { "--editor-png", &options.editorPicture },
                                          std::pair { "--save-state", &options.saveState } })
            if (path->has_value())
                paths.push_back ({ role, **path, false });

        refuseSameFiles (paths);
    }

    /** What streaming the input through the plug-in into the output saw along the way. */
    struct Streamed
    {
        // Frames written, the tail included.
        juce::int64 frames = 0;
        juce::int64 nonFiniteInputSamples = 0;
        // Wall-clock time of the whole loop, so reading and writing count as well as the plug-in.
        double seconds = 0.0;
        bool clipped = false; // a sample beyond full scale, which integer formats cannot hold
        LevelMeter inputMeter, outputMeter;
        WaveformOverview inputOverview, outputOverview; // filled only when a plot is asked for
    };

    // Used for the tail itself and for the length announced to the writer, so both round alike:
    // 2.5 s at 44100 Hz is 110250 frames.
    juce::int64 tailFramesFor (const RenderOptions& options, double sampleRate)
    {
        return static_cast<juce::int64> (std::llround (options.tailSeconds * sampleRate));
    }

    /** The input's next piece, then `tailFrames` of silence after its end. */
    int readWithTail (AudioInput& input, juce::AudioBuffer<float>& piece, juce::int64& tailFrames)
    {
        // The tail starts when the input gives no more frames. With pieces of 65536, a tail of
        // 100000 goes out as 65536, then 34464, then 0, which ends the loop in stream().
        if (const auto frames = input.read (piece); frames > 0)
            return frames;

        const auto frames = static_cast<int> (juce::jmin<juce::int64> (tailFrames, piece.getNumSamples()));
        // The buffer still holds the last piece the plug-in processed, which would otherwise be
        // fed to it again as the tail.
        piece.clear();
        tailFrames -= frames;
        return frames;
    }

    // Pulls pieces until input and tail are used up, reusing one buffer that the plug-in processes
    // in place. The piece size is framesPerPiece rounded up to whole blocks: a block size of 1000
    // gives 66000 frames, one of 512 gives 65536.
    Streamed stream (AudioInput& input, hosting::BlockRenderer& renderer, AudioWriter& writer, const RenderOptions& options, bool forPlot, bool showProgress)
    {
        const auto blockSize = options.blockSize;
        auto tailFrames = tailFramesFor (options, input.sampleRate);
        // With an unknown length this counts the tail alone, and the loop then leaves the progress
        // bar undrawn.
        const auto totalFrames = static_cast<double> (input.length.value_or (0) + tailFrames);
        // Whole blocks per piece, so the plug-in sees the blocks one long render would give it.
        juce::AudioBuffer<float> piece (input.numChannels, (framesPerPiece + blockSize - 1) / blockSize * blockSize);
        Streamed streamed;
        ProgressBar progress (showProgress);
        const auto started = std::chrono::steady_clock::now();

        for (auto frames = readWithTail (input, piece, tailFrames); frames > 0; frames = readWithTail (input, piece, tailFrames))
        {
            // Comes before the meter, the overview and the plug-in, so that all three get the
            // piece after this step.
            streamed.nonFiniteInputSamples += silenceNonFinite (piece, frames);
            streamed.inputMeter.add (piece, frames);
            if (forPlot)
                streamed.inputOverview.add (piece, frames);

            // Overwrites the piece with the output, so everything measured on the input has to be
            // done above.
            renderer.process (piece, frames);

            streamed.outputMeter.add (piece, frames);
            if (forPlot)
                streamed.outputOverview.add (piece, frames);
            // A peak of exactly 1.0 does not count as clipped.
            for (int channel = 0; channel < piece.getNumChannels(); ++channel)
                streamed.clipped = streamed.clipped || piece.getMagnitude (channel, 0, frames) > 1.0f;

            writer.write (piece, frames);
            streamed.frames += frames;
            if (input.length.has_value())
                progress.update (static_cast<double> (streamed.frames) / totalFrames);
        }

        streamed.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        return streamed;
    }

    // A null result means the file was not asked for; runRender() tests for it before each use.
    std::unique_ptr<OutputFile> openIfAsked (const std::optional<PathArgument>& path)
    {
        return path.has_value() ? std::make_unique<OutputFile> (*path) : nullptr;
    }
} // namespace

juce::File findDefaultBundle()
{
    const juce::File candidates[] {
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getChildFile (bundleName),
        juce::File ("/usr/local/lib/vst3").getChildFile (bundleName),
        juce::File ("/usr/lib/vst3").getChildFile (bundleName),
    };

    // The first folder found wins, so a user's own copy hides a system-wide one.
    for (const auto& candidate : candidates)
        if (candidate.isDirectory())
            return candidate;

    // Nothing was found, but a path is still returned, so the load error can name a place where
    // the bundle was expected.
    return candidates[0];
}

juce::String listParameters (const RenderOptions& options)
{
    // No audio is processed here, so the rate just has to be one the plug-in can be loaded at. The
    // temporary LoadedPlugin lives until the whole expression is done, so the plug-in is still
    // there while the table is made.
    return loadOmbrel (options, 48000.0).parameters->describeInFull();
}

juce::String runRender (const RenderOptions& options)
{
    // Has to come before any file is opened, as two options naming one file would otherwise write
    // over each other or over the input.
    refuseCoincidingFiles (options);
    if (options.editorPicture.has_value())
        refuseWithoutDisplay();

    const auto input = options.demo ? inputFromMemory (DemoLoop::synthesise(), DemoLoop::defaultSampleRate, "demo")
                                    : openAudioInput (options.inputs[0], options.ignoreLength);
    refuseImpossibleRate (*input);
    // Standard error, because standard output may be carrying the rendered audio.
    if (input->warning.isNotEmpty())
        std::cerr << "ombrel-render: warning: " << input->warning << std::endl;
    const auto format = chooseOutputFormat (*options.output, options.bits);

    // Every output is opened before the work starts, so an unwritable one fails fast.
    OutputFile renderFile (*options.output);
    const auto plotFile = openIfAsked (options.plot);
    const auto editorFile = openIfAsked (options.editorPicture);
    const auto stateFile = openIfAsked (options.saveState);

    auto plugin = loadOmbrel (options, input->sampleRate);
    // The plug-in is prepared with the input's own channel count and rate; nothing is resampled or
    // remixed to suit it.
    if (! hosting::preparePlugin (*plugin.instance, input->numChannels, input->sampleRate, options.blockSize))
        throw ToolError::about (input->name, "has " + juce::String (input->numChannels) + " channels; the plug-in takes mono or stereo");

    const auto fromState = applySettings (*plugin.instance, *plugin.parameters, options);

    // A 10 s input at 48000 Hz with a 2 s tail gives 480000 + 96000 = 576000 frames. An input of
    // unknown length gives no number, and the writer has to do without.
    const auto expectedFrames = input->length.has_value() ? std::optional<juce::int64> (*input->length + tailFramesFor (options, input->sampleRate))
                                                          : std::nullopt;
    AudioWriter writer (renderFile, format, input->numChannels, input->sampleRate, expectedFrames);
    hosting::BlockRenderer renderer (*plugin.instance, { input->sampleRate, options.beatsPerMinute, options.blockSize });
    const auto streamed = stream (*input, renderer, writer, options, plotFile != nullptr, ! options.quiet && ! options.batchRow);
    writer.finish();

    // Reached when the input is empty and there is no tail. Nothing has been committed yet, so an
    // existing regular file stays.
    if (streamed.frames == 0)
        throw ToolError::about (input->name, "holds no audio");

    if (plotFile != nullptr)
        writePng (plotWaveforms ({ streamed.inputOverview, streamed.outputOverview, input->sampleRate, options.beatsPerMinute,
                                   plugin.parameters->readSequencer(), "Quorl Ombrel: " + describeSettings (options, fromState) }),
                  *plotFile);

    // Taken after streaming, so the picture shows the editor as the render left the plug-in.
    if (editorFile != nullptr)
        writePng (snapshotEditor (*plugin.instance), *editorFile);

    if (stateFile != nullptr)
        saveStateFile (*plugin.instance, *stateFile);

    // Kept until every file is written, since a failure in the plot, picture or state above must
    // not leave a new render in place without them.
    for (auto* file : { &renderFile, plotFile.get(), editorFile.get(), stateFile.get() })
        if (file != nullptr)
            file->commit();

    RenderSummary summary;
    // A piped input goes by its stream's name; a file is shown by its last name, without folders.
    summary.input = options.demo ? juce::String ("demo loop (8 bars at 120 BPM)")
                                 : (options.inputs[0].standardStream ? input->name : printable (fileNameOf (options.inputs[0].path)))
                                       + " (" + input->formatName + ")";
    summary.output = renderFile.name() + " (" + format.describe() + ")";
    // 32-bit float holds samples beyond full scale, so the note is for the other depths.
    if (streamed.clipped && format.depth != SampleDepth::float32)
        summary.output << "; peaks above 0 dBFS were clipped, --bits 32f keeps them";
    summary.settings = describeSettings (options, fromState);
    summary.sampleRate = input->sampleRate;
    // Includes the tail: 576000 frames at 48000 Hz are 12 s.
    summary.durationSeconds = static_cast<double> (streamed.frames) / input->sampleRate;
    summary.renderSeconds = streamed.seconds;
    summary.channels = input->numChannels;
    summary.inputLevels = streamed.inputMeter.levels();
    summary.outputLevels = streamed.outputMeter.levels();
    summary.nonFiniteInputSamples = streamed.nonFiniteInputSamples;

    return options.batchRow ? summaryRecord (summary) : formatSummary (summary);
}
} // namespace quorl::render
