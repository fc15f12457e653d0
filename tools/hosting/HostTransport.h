#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace quorl::hosting
{
/** The host's transport as the plug-in sees it: playing in 4/4 at a fixed tempo from quarter note 0.
    The host moves it to each block's first sample before handing the block over. Header-only so a
    program built against the plug-in's own code can drive it with the very same positions. */
class HostTransport final : public juce::AudioPlayHead
{
public:
    HostTransport (double sampleRateToUse, double beatsPerMinuteToUse)
        : sampleRate (sampleRateToUse), beatsPerMinute (beatsPerMinuteToUse)
    {
    }

    void moveTo (juce::int64 sample) noexcept { position = sample; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto seconds = static_cast<double> (position) / sampleRate;
        const auto quarterNotes = seconds * beatsPerMinute / 60.0;

        PositionInfo info;
        info.setTimeInSamples (position);
        info.setTimeInSeconds (seconds);
        info.setBpm (beatsPerMinute);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (quarterNotes);
        info.setPpqPositionOfLastBarStart (std::floor (quarterNotes / 4.0) * 4.0);
        info.setIsPlaying (true);
        return info;
    }

private:
    double sampleRate;
    double beatsPerMinute;
    juce::int64 position = 0;
};
} // namespace quorl::hosting
