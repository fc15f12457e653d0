#include "RenderCommand.h"

#include "AudioFiles.h"
#include "DemoLoop.h"
#include "EditorSnapshot.h"
#include "FactoryPresetTable.h"
#include "NumberText.h"
#include "OmbrelParameters.h"
#include "PendingOutputs.h"
#include "ProgressBar.h"
#include "RenderSummary.h"
#include "StateFiles.h"
#include "ToolError.h"
#include "WaveformPlot.h"

#include <BlockRenderer.h>
#include <PluginHost.h>

namespace quorl::render
{
namespace
{
    const juce::String bundleName { "Quorl Ombrel.vst3" };

    juce::String describeSettings (const RenderOptions& options)
    {
        juce::StringArray parts;
        if (options.state.has_value())
            parts.add ("state " + options.state->getFileName());
        if (options.preset.isNotEmpty())
            parts.add ("preset \"" + juce::String (findFactoryPreset (options.preset)->name) + "\"");
        for (const auto& [id, value] : options.assignments)
            parts.add (id + "=" + numberText (value));
        if (options.pattern.isNotEmpty())
            parts.add ("pattern " + options.pattern);

        parts.add (numberText (static_cast<float> (options.beatsPerMinute)) + " BPM");
        parts.add ("block " + juce::String (options.blockSize));
        return parts.joinIntoString (", ");
    }

    OmbrelParameters bindParameters (juce::AudioPluginInstance& plugin, const juce::File& bundle)
    {
        try
        {
            return OmbrelParameters (plugin);
        }
        catch (const ToolError& error)
        {
            throw ToolError::aboutFile (bundle, error.message);
        }
    }

    void applySettings (juce::AudioPluginInstance& plugin, OmbrelParameters& parameters, const RenderOptions& options)
    {
        if (options.state.has_value())
            loadStateFile (plugin, *options.state);

        if (options.preset.isNotEmpty())
            parameters.applyPreset (*findFactoryPreset (options.preset));

        for (const auto& [id, value] : options.assignments)
            parameters.set (id, value);

        if (options.pattern.isNotEmpty())
            parameters.applyPattern (options.pattern);
    }
    RenderSummary summarise (const RenderOptions& options, const LoadedAudio& audio,
                             const juce::AudioBuffer<float>& rendered, const hosting::RenderTimings& timings)
    {
        RenderSummary summary;
        summary.input = options.demo ? juce::String ("demo loop (8 bars at 120 BPM)")
                                     : options.input.getFileName() + " (" + audio.formatName + ")";
        summary.output = options.output.getFullPathName() + (options.floatOutput ? " (32-bit float WAV)" : " (24-bit WAV)");
        if (! options.floatOutput && rendered.getMagnitude (0, rendered.getNumSamples()) > 1.0f)
            summary.output << "; peaks above 0 dBFS were clipped, --float keeps them";
        summary.settings = describeSettings (options);
        summary.sampleRate = audio.sampleRate;
        summary.channels = audio.samples.getNumChannels();
        summary.durationSeconds = audio.samples.getNumSamples() / audio.sampleRate;
        summary.renderSeconds = timings.secondsTotal;
        summary.inputLevels = measureLevels (audio.samples);
        summary.outputLevels = measureLevels (rendered);
        return summary;
    }
} // namespace

juce::File findDefaultBundle()
{
    const juce::File candidates[] {
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getChildFile (bundleName),
        juce::File ("/usr/local/lib/vst3").getChildFile (bundleName),
        juce::File ("/usr/lib/vst3").getChildFile (bundleName),
    };

    for (const auto& candidate : candidates)
        if (candidate.isDirectory())
            return candidate;

    return candidates[0];
}

juce::String runRender (const RenderOptions& options)
{
    const auto bundle = options.bundle.value_or (findDefaultBundle());
    const auto audio = options.demo ? LoadedAudio { DemoLoop::synthesise(), DemoLoop::defaultSampleRate, "demo" }
                                    : readAudioFile (options.input);

    // Every output is reserved before the work starts, so an unwritable one fails fast.
    PendingOutputs outputs;
    const auto reserve = [&outputs] (const std::optional<juce::File>& target)
    { return target.has_value() ? std::optional<juce::File> (outputs.add (*target)) : std::nullopt; };
    const auto renderFile = outputs.add (options.output);
    const auto plotFile = reserve (options.plot);
    const auto editorFile = reserve (options.editorPicture);
    const auto stateFile = reserve (options.saveState);

    juce::String loadError;
    const auto plugin = hosting::loadPlugin (bundle, audio.sampleRate, options.blockSize, loadError);
    if (plugin == nullptr)
        throw ToolError::aboutFile (bundle, loadError);

    auto parameters = bindParameters (*plugin, bundle);
    const auto channels = audio.samples.getNumChannels();
    if (! hosting::preparePlugin (*plugin, channels, audio.sampleRate, options.blockSize))
        throw ToolError::aboutFile (options.input, "has " + juce::String (channels)
                                                       + " channels; the plug-in takes mono or stereo");

    applySettings (*plugin, parameters, options);

    hosting::RenderTimings timings;
    const auto rendered = [&]
    {
        ProgressBar progress;
        return hosting::renderThrough (*plugin, audio.samples, { audio.sampleRate, options.beatsPerMinute, options.blockSize },
                                       timings, [&progress] (double fraction) { progress.update (fraction); });
    }();

    writeWavFile (renderFile, rendered, audio.sampleRate, options.floatOutput);

    if (plotFile.has_value())
        writePng (plotWaveforms ({ audio.samples, rendered, audio.sampleRate, options.beatsPerMinute,
                                   parameters.readSequencer(), "Quorl Ombrel: " + describeSettings (options) }),
                  *plotFile);

    if (editorFile.has_value())
        writePng (snapshotEditor (*plugin), *editorFile);

    if (stateFile.has_value())
        saveStateFile (*plugin, *stateFile);

    outputs.commit();

    return formatSummary (summarise (options, audio, rendered, timings));
}
} // namespace quorl::render
