/*
 * Loads a whole audio file into memory and writes a buffer out as WAV. Reading runs its checks
 * from cheap to costly, so the first one that fails supplies the reason in the thrown ToolError,
 * and the sample buffer is allocated once the reader has reported a usable length. Writing empties
 * the target before a header goes in and finishes by destroying the writer.
 */
#include "AudioFiles.h"

#include "ToolError.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace quorl::render
{
LoadedAudio readAudioFile (const juce::File& file)
{
    if (file.isDirectory())
        throw ToolError::aboutFile (file, "is a folder, not an audio file");

    if (! file.existsAsFile())
        throw ToolError::aboutFile (file, "no such file");

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        throw ToolError::aboutFile (file, "cannot be read (" + stream->getStatus().getErrorMessage() + ")");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        throw ToolError::aboutFile (file, "not an audio file this tool reads (WAV, AIFF or FLAC)");

    if (reader->lengthInSamples <= 0 || reader->numChannels == 0)
        throw ToolError::aboutFile (file, "holds no audio");

    // AudioBuffer counts samples in int, so this check must precede the narrowing casts passed to
    // setSize.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        throw ToolError::aboutFile (file, "is too long to render in one piece");

    LoadedAudio audio;
    audio.sampleRate = reader->sampleRate;
    audio.formatName = reader->getFormatName();
    audio.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));

    if (! reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true))
        throw ToolError::aboutFile (file, "the audio data is damaged or cut short");

    return audio;
}

void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, bool asFloat)
{
    // JUCE opens an existing file for appending. Without the rewind and truncate, the new WAV
    // would land behind the old contents.
    auto stream = file.createOutputStream();
    if (stream == nullptr || ! stream->setPosition (0) || ! stream->truncate().wasOk())
        throw ToolError::aboutFile (file, "cannot be written");

    juce::WavAudioFormat wav;
    // 32 bits is the WAV writer's float format; 24 bits its integer one.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          static_cast<unsigned int> (samples.getNumChannels()),
                                                                          asFloat ? 32 : 24, {}, 0));
    // When no writer could be made, the caller still owns the output stream, so it is released
    // from the unique_ptr only after this check.
    if (writer == nullptr)
        throw ToolError::aboutFile (file, "WAV cannot hold this audio");

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()) || ! writer->flush())
        throw ToolError::aboutFile (file, "writing failed (disk full?)");

    writer.reset(); // completes the header
}
} // namespace quorl::render
