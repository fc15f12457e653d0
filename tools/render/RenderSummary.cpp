#include "RenderSummary.h"

#include <cmath>
#include <limits>

namespace quorl::render
{
namespace
{
    double toDb (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
    }

    juce::String dbText (double db)
    {
        return (std::isfinite (db) ? juce::String (db, 2) : juce::String ("-inf")).paddedLeft (' ', 10);
    }
} // namespace

Levels measureLevels (const juce::AudioBuffer<float>& audio)
{
    double peak = 0.0, sumOfSquares = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int n = 0; n < audio.getNumSamples(); ++n)
        {
            const auto sample = audio.getSample (channel, n);
            peak = juce::jmax (peak, static_cast<double> (std::abs (sample)));
            sumOfSquares += static_cast<double> (sample) * sample;
        }

    const auto count = static_cast<double> (audio.getNumChannels()) * audio.getNumSamples();
    return { toDb (peak), toDb (count > 0.0 ? std::sqrt (sumOfSquares / count) : 0.0) };
}

juce::String formatSummary (const RenderSummary& summary)
{
    const auto channels = summary.channels == 1 ? juce::String ("mono")
                                                : summary.channels == 2 ? juce::String ("stereo")
                                                                        : juce::String (summary.channels) + " channels";
    const auto speed = summary.renderSeconds > 0.0 ? summary.durationSeconds / summary.renderSeconds : 0.0;

    juce::String text;
    text << "input     " << summary.input << ", " << juce::String (summary.sampleRate, 0) << " Hz, " << channels << "\n"
         << "output    " << summary.output << "\n"
         << "settings  " << (summary.settings.isEmpty() ? juce::String ("plug-in defaults") : summary.settings) << "\n"
         << "           peak dBFS  RMS dBFS\n"
         << "input    " << dbText (summary.inputLevels.peakDb) << dbText (summary.inputLevels.rmsDb) << "\n"
         << "output   " << dbText (summary.outputLevels.peakDb) << dbText (summary.outputLevels.rmsDb) << "\n"
         << "duration  " << juce::String (summary.durationSeconds, 3) << " s, rendered in "
         << juce::String (summary.renderSeconds, 3) << " s: " << juce::String (speed, 1) << "x real time\n";
    return text;
}
} // namespace quorl::render
