/*
 * Makes, writes and reads back audio files for tests. The WAV helpers all write through
 * writeAudio, which replaces the target file, and wavBytes goes by way of a temporary file whose
 * bytes it loads. readWav takes the opposite direction and returns the samples together with the
 * format they were stored in.
 */
#include "AudioFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace quorl::test
{
juce::AudioBuffer<float> makeConstant (int channels, int numSamples, float value)
{
    juce::AudioBuffer<float> audio (channels, numSamples);
    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::fill (audio.getWritePointer (channel), value, numSamples);

    return audio;
}

void writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                 int bitsPerSample, int qualityIndex)
{
    // An output stream on an existing file appends, so the old contents have to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate,
                                                                             static_cast<unsigned int> (audio.getNumChannels()),
                                                                             bitsPerSample, {}, qualityIndex));
    jassert (writer != nullptr);
    // The writer deletes the stream in its own destructor, so keeping it here as well would free
    // it twice.
    stream.release();
    // The writer is destroyed on return, which completes the file, so callers can read it straight
    // away.
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
{
    juce::WavAudioFormat wav;
    writeAudio (wav, file, audio, sampleRate, bitsPerSample);
}

juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
{
    const juce::TemporaryFile file (".wav");
    writeWav (file.getFile(), audio, sampleRate, bitsPerSample);
    juce::MemoryBlock bytes;
    file.getFile().loadFileAsData (bytes);
    return bytes;
}

void writeFirstHalf (const juce::File& from, const juce::File& to)
{
    juce::MemoryBlock whole;
    from.loadFileAsData (whole);
    // The division rounds down: 101 bytes leave 50.
    to.replaceWithData (whole.getData(), whole.getSize() / 2);
}

WavContents readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    WavContents contents;
    // A sample rate of 0 and no samples tell the caller that nothing was decoded.
    if (reader == nullptr)
        return contents;

    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = reader->bitsPerSample;
    contents.isFloat = reader->usesFloatingPointData;
    contents.formatName = reader->getFormatName();
    contents.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&contents.samples, 0, contents.samples.getNumSamples(), 0, true, true);
    return contents;
}
} // namespace quorl::test
