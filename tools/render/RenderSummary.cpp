/*
 * Measures the levels of rendered audio and turns a render's figures into text, for a reader or
 * for another part of the program to read back. LevelMeter gathers sums block by block and
 * converts them to decibels only when asked. A RenderSummary then becomes either the full summary
 * or a one-line record, which readSummaryRecord turns back into the figures that a row of the
 * batch table needs. The record's writer and reader share no definition of its layout, so their
 * field order must be changed together.
 */
#include "RenderSummary.h"

#include "NumberText.h"

#include <cmath>
#include <limits>

namespace quorl::render
{
namespace
{
    // A gain of 1 gives 0 dB and 0.5 about -6.02 dB. Silence gives minus infinity explicitly,
    // which the text functions below print as -inf.
    double toDb (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
    }

    juce::String dbText (double db)
    {
        return (std::isfinite (db) ? juce::String (db, 2) : juce::String ("-inf")).paddedLeft (' ', 10);
    }

    // Seconds of audio for each second of work: 60 s rendered in 2 s is 30. A time of zero gives 0
    // instead of a division by zero.
    double speedOf (const RenderSummary& summary)
    {
        return summary.renderSeconds > 0.0 ? summary.durationSeconds / summary.renderSeconds : 0.0;
    }
} // namespace

// May be called for block after block; nothing is reset between calls. numSamples may be less than
// the buffer holds, as in a last short block, but not more. A NaN would stay in the sum of squares
// for good, so such samples have to be replaced beforehand, as silenceNonFinite does.
void LevelMeter::add (const juce::AudioBuffer<float>& audio, int numSamples)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);
        for (int n = 0; n < numSamples; ++n)
        {
            peak = juce::jmax (peak, static_cast<double> (std::abs (samples[n])));
            sumOfSquares += static_cast<double> (samples[n]) * samples[n];
        }
    }

    // Counts the samples of all channels, so 512 stereo samples add 1024 and the RMS is taken over
    // the channels together.
    count += static_cast<double> (audio.getNumChannels()) * numSamples;
}

Levels LevelMeter::levels() const
{
    // With nothing added yet, both levels are minus infinity. Samples 0.5 and -0.5 give a sum of
    // 0.5 over 2, so peak and RMS are both about -6.02 dB.
    return { toDb (peak), toDb (count > 0.0 ? std::sqrt (sumOfSquares / count) : 0.0) };
}

// Changes the buffer in place and counts single samples, so a NaN at the same moment in both
// stereo channels counts as two.
juce::int64 silenceNonFinite (juce::AudioBuffer<float>& audio, int numSamples)
{
    juce::int64 replaced = 0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        auto* samples = audio.getWritePointer (channel);
        for (int n = 0; n < numSamples; ++n)
            if (! std::isfinite (samples[n]))
            {
                samples[n] = 0.0f;
                ++replaced;
            }
    }

    return replaced;
}

juce::String formatSummary (const RenderSummary& summary)
{
    const auto channels = summary.channels == 1 ? juce::String ("mono")
                                                : summary.channels == 2 ? juce::String ("stereo")
                                                                        : juce::String (summary.channels) + " channels";

    juce::String text;
    text << "input     " << summary.input << ", " << juce::String (summary.sampleRate, 0) << " Hz, " << channels << "\n"
         << "output    " << summary.output << "\n"
         << "settings  " << (summary.settings.isEmpty() ? juce::String ("plug-in defaults") : summary.settings) << "\n"
         << "           peak dBFS  RMS dBFS\n"
         << "input    " << dbText (summary.inputLevels.peakDb) << dbText (summary.inputLevels.rmsDb) << "\n"
         << "output   " << dbText (summary.outputLevels.peakDb) << dbText (summary.outputLevels.rmsDb) << "\n";
    if (summary.nonFiniteInputSamples > 0)
        text << "note      " << summary.nonFiniteInputSamples << " input samples were not finite (NaN or infinite), treated as silence\n";
    text << "duration  " << juce::String (summary.durationSeconds, 3) << " s, rendered in "
         << juce::String (summary.renderSeconds, 3) << " s: " << juce::String (speedOf (summary), 1) << "x real time\n";
    return text;
}

// Carries six figures only; names, settings, sample rate and channels are left out. Tabs separate
// the fields and a newline ends the record.
juce::String summaryRecord (const RenderSummary& summary)
{
    juce::StringArray fields;
    for (const auto value : { summary.durationSeconds, summary.renderSeconds, summary.inputLevels.peakDb, summary.inputLevels.rmsDb,
                              summary.outputLevels.peakDb, summary.outputLevels.rmsDb })
        fields.add (std::isfinite (value) ? juce::String (value, 6) : juce::String ("-inf"));
    return fields.joinIntoString ("\t") + "\n";
}

std::optional<RenderSummary> readSummaryRecord (const juce::String& record)
{
    // Trimming removes the newline, which would otherwise cling to the last field.
    const auto fields = juce::StringArray::fromTokens (record.trim(), "\t", "");
    if (fields.size() != 6)
        return std::nullopt;
    double values[6] {};
    for (int i = 0; i < 6; ++i)
    {
        // Silence is written as -inf, so that word is recognised here before the field is handed
        // to parseNumber. One unreadable field rejects the whole record.
        const auto number = fields[i] == "-inf" ? std::optional<double> (-std::numeric_limits<double>::infinity()) : parseNumber (fields[i]);
        if (! number.has_value())
            return std::nullopt;
        values[i] = *number;
    }
    RenderSummary summary;
    summary.durationSeconds = values[0];
    summary.renderSeconds = values[1];
    summary.inputLevels = { values[2], values[3] };
    summary.outputLevels = { values[4], values[5] };
    return summary;
}

juce::String batchTableHeading()
{
    return "file                            duration s  in peak  out peak  out RMS  x real time\n";
}

// A null summary marks a failed render, and only then is the error used. Names over 30 characters
// are not cut, so they push their row's columns to the right.
juce::String formatBatchRow (const juce::String& name, const RenderSummary* summary, const juce::String& error)
{
    auto row = name.paddedRight (' ', 30) + "  ";
    if (summary == nullptr)
        return row + "FAILED: " + error + "\n";

    const auto db = [] (double value) { return (std::isfinite (value) ? juce::String (value, 2) : juce::String ("-inf")).paddedLeft (' ', 9); };
    return row + juce::String (summary->durationSeconds, 3).paddedLeft (' ', 10) + db (summary->inputLevels.peakDb)
           + db (summary->outputLevels.peakDb) + db (summary->outputLevels.rmsDb)
           + juce::String (speedOf (*summary), 1).paddedLeft (' ', 13) + "\n";
}
} // namespace quorl::render
