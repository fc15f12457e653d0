#pragma once

#include "PathArgument.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>

namespace quorl::render
{
/** Audio read piece by piece, so a file of any length needs the same memory. */
class AudioInput
{
public:
    virtual ~AudioInput() = default;

    /** Fills the start of `into` with up to its length of frames and returns how many; 0 at the end.
        Throws a ToolError naming the input when its data is cut short or cannot be read. */
    virtual int read (juce::AudioBuffer<float>& into) = 0;

    juce::String name;       // for messages: the full path or "standard input"
    juce::String formatName; // "WAV", "AIFF" ...
    int numChannels = 0;
    double sampleRate = 0.0;
    std::optional<juce::int64> length; // in frames, when the header says
    juce::String warning;              // what the user should know of an input read all the same
};

/** WAV (integer 8 to 32 bits, float 32 or 64 bits), AIFF, FLAC or Ogg Vorbis from a file; WAV from
    standard input. Throws a ToolError naming the input when it is none of these or holds no audio.
    A WAV file whose data runs past its end (a recording cut off) is refused, unless `ignoreLength`:
    then what is there is read, and the input's warning says how much was missing. */
std::unique_ptr<AudioInput> openAudioInput (const PathArgument& path, bool ignoreLength = false);

/** Audio already in memory, such as the demo loop. */
std::unique_ptr<AudioInput> inputFromMemory (juce::AudioBuffer<float> audio, double sampleRate, const juce::String& name);

/** What every input says when its audio ends before its header promised, or does not decode. */
inline constexpr const char* damagedOrCutShort = "the audio data is damaged or cut short";

/** What --help says the tool reads. */
inline constexpr const char* readableFormats = "WAV, AIFF, FLAC or Ogg Vorbis";
} // namespace quorl::render
