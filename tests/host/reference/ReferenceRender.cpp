// Renders a file through QuorlAudioProcessor inside this process, walking the audio exactly as
// ombrel-render walks it through the bundle (same blocks, same transport), with a factory preset taken
// from the plug-in's own table and applied as its editor applies it. The render tests compare the two.
//
//   ombrel-render-reference INPUT OUTPUT.wav [--preset NAME] [--block N] [--tempo BPM]
//
// OUTPUT is 32-bit float WAV.

#include "PluginProcessor.h"
#include "support/ProcessorHelpers.h"

#include <BlockRenderer.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
using quorl::plugins::ombrel::FactoryPreset;
using quorl::plugins::ombrel::SaturationEngine;

// The name must match exactly, upper and lower case included. Null tells main to stop with an
// error.
const FactoryPreset* findPreset (const juce::String& name)
{
    for (const auto& preset : SaturationEngine::getFactoryPresets())
        if (preset.name == name)
            return &preset;

    return nullptr;
}

int fail (const juce::String& message)
{
    std::cerr << "ombrel-render-reference: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return fail ("usage: ombrel-render-reference INPUT OUTPUT.wav [--preset NAME] [--block N] [--tempo BPM]");

    // Declared before the processor so that it is destroyed after it: JUCE's message manager has
    // to outlive what relies on it.
    const juce::ScopedJuceInitialiser_GUI juceRunning;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // getChildFile returns an absolute path unchanged, so both arguments may be absolute or
    // relative to the working directory.
    const auto input = cwd.getChildFile (argv[1]);
    const auto output = cwd.getChildFile (argv[2]);

    quorl::hosting::RenderSettings settings;
    const FactoryPreset* preset = nullptr;

    // Options come as name and value pairs, and the bound keeps argv[i + 1] in range: with argc 7
    // the pairs start at 3 and 5.
    for (int i = 3; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);
        if (option == "--preset")
        {
            preset = findPreset (value);
            if (preset == nullptr)
                return fail ("the plug-in has no factory preset \"" + value + "\"");
        }
        if (option == "--block")
            settings.blockSize = value.getIntValue();
        if (option == "--tempo")
            settings.beatsPerMinute = value.getDoubleValue();
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
    if (reader == nullptr)
        return fail (input.getFullPathName() + ": cannot be read");

    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    // The processor is prepared at the file's own rate and the output is written at it, so nothing
    // is resampled.
    settings.sampleRate = reader->sampleRate;

    QuorlAudioProcessor processor;
    // Input and output get the same layout, derived from the file's channel count: 1 gives mono, 2
    // gives stereo.
    const auto channels = juce::AudioChannelSet::canonicalChannelSet (audio.getNumChannels());
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    if (! processor.setBusesLayout (layout))
        return fail ("the processor refuses " + juce::String (audio.getNumChannels()) + " channels");

    // prepareToPlay does not store these itself, so they are set first for getSampleRate() and
    // getBlockSize() to answer correctly inside it.
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    // Comes before the first block, so the preset holds for the whole render. Without --preset the
    // processor plays in the state it was constructed in.
    if (preset != nullptr)
        quorl::test::applyPresetSound (processor, *preset);

    quorl::hosting::RenderTimings timings;
    const auto rendered = quorl::hosting::renderThrough (processor, audio, settings, timings);

    // JUCE opens an output stream at the end of an existing file, so an earlier render would
    // otherwise stay in front of this one.
    output.deleteFile();
    auto stream = output.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), settings.sampleRate,
                                                                          static_cast<unsigned int> (rendered.getNumChannels()),
                                                                          32, {}, 0));
    // Until the release below, the unique_ptr still owns the stream, so this early return closes
    // it.
    if (writer == nullptr)
        return fail (output.getFullPathName() + ": cannot be written");

    stream.release(); // the writer owns it now
    if (! writer->writeFromAudioSampleBuffer (rendered, 0, rendered.getNumSamples()))
        return fail (output.getFullPathName() + ": cannot be written");

    return 0;
}
