/*
 * Reduces audio to lowest and highest values while it streams in, then paints those as one
 * vertical line per pixel column. WaveformOverview::add must have seen the audio before
 * plotWaveforms runs, since the drawing only asks for finished columns and never touches samples.
 * plotWaveforms cuts the lanes from the top of one rectangle and hands each to a helper, leaving
 * the time axis what remains. Gate lane and axis both take their length from the output's sample
 * count, so they line up with the output waveform. writePng then encodes the finished image into
 * an OutputFile.
 */
#include "WaveformPlot.h"

#include "ToolError.h"
#include "dsp/SequencerSteps.h"

#include <cmath>

namespace quorl::render
{
namespace
{
    // Lanes get what the two margins leave: 1600 - 90 - 24 = 1486 pixel columns.
    constexpr int width = 1600;
    constexpr int marginLeft = 90;
    constexpr int marginRight = 24;
    constexpr int titleHeight = 44;
    constexpr int laneHeight = 220;
    constexpr int gateLaneHeight = 56;
    constexpr int gap = 18;
    constexpr int axisHeight = 34;

    const juce::Colour background { 0xff15131a };
    const juce::Colour laneColour { 0xff201d27 };
    const juce::Colour gridColour { 0xff35303f };
    const juce::Colour textColour { 0xffd8d2e0 };
    const juce::Colour inputColour { 0xff8fa8c0 };
    const juce::Colour outputColour { 0xffe89a3c };
    const juce::Colour gateColour { 0xff7fcf8e };

    void drawWaveform (juce::Graphics& g, const WaveformOverview& audio, juce::Rectangle<int> lane, juce::Colour colour)
    {
        g.setColour (gridColour);
        g.drawHorizontalLine (lane.getCentreY(), static_cast<float> (lane.getX()), static_cast<float> (lane.getRight()));
        g.setColour (colour);

        const auto halfHeight = static_cast<float> (lane.getHeight()) * 0.5f;
        const auto centre = static_cast<float> (lane.getCentreY());

        // The sample count is checked because column() indexes the stretches directly and an empty
        // overview has none.
        for (int x = 0; x < lane.getWidth() && audio.totalSamples() > 0; ++x)
        {
            const auto range = audio.column (x, lane.getWidth());
            // Samples beyond full scale are clipped to the lane's edge. The extra pixel at the
            // lower end keeps a silent column, whose range has no height, visible as a line.
            g.drawVerticalLine (lane.getX() + x,
                                centre - juce::jlimit (-1.0f, 1.0f, range.getEnd()) * halfHeight,
                                centre - juce::jlimit (-1.0f, 1.0f, range.getStart()) * halfHeight + 1.0f);
        }
    }

    // Four steps to a beat, counted from sample 0: at 120 BPM and 48 kHz a step lasts 6000
    // samples. With a length of 4, sample 24000 gives step 4, which wraps to 0. Clamping the
    // length keeps the modulo off zero and the index within the pattern.
    bool gateOpenAt (const SequencerSettings& sequencer, double beatsPerMinute, double sampleRate, juce::int64 sample)
    {
        const auto step = static_cast<juce::int64> (std::floor (4.0 * static_cast<double> (sample) / sampleRate * beatsPerMinute / 60.0));
        return sequencer.steps[static_cast<size_t> (step % juce::jlimit (1, plugins::ombrel::sequencerStepCount, sequencer.length))];
    }

    void drawGate (juce::Graphics& g, const PlotRequest& request, juce::Rectangle<int> lane)
    {
        g.setColour (gateColour);
        const auto numSamples = request.output.totalSamples();

        for (int x = 0; x < lane.getWidth(); ++x)
        {
            // A column shows the gate at its first sample only. With no output this is 0 < 0, so
            // nothing is drawn.
            const auto first = static_cast<juce::int64> (x) * numSamples / lane.getWidth();
            if (first < numSamples && gateOpenAt (*request.sequencer, request.beatsPerMinute, request.sampleRate, first))
                g.drawVerticalLine (lane.getX() + x, static_cast<float> (lane.getY() + 4), static_cast<float> (lane.getBottom() - 4));
        }
    }

    void drawLaneLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> lane)
    {
        g.setColour (textColour);
        g.drawFittedText (text, lane.withX (8).withWidth (marginLeft - 16), juce::Justification::centredLeft, 2, 1.0f);
    }

    void drawTimeAxis (juce::Graphics& g, juce::Rectangle<int> axis, double seconds)
    {
        // A tick every 1, 2, 5, 10 ... seconds, whichever gives at most about a dozen.
        auto spacing = 600.0;
        // The first candidate that fits wins, so they must ascend: 30 s of audio gives 30, then
        // 15, then 6 intervals and settles on 5 s. Past an hour none fits and 600 stays.
        for (const auto candidate : { 1.0, 2.0, 5.0, 10.0, 30.0, 60.0, 120.0, 300.0 })
        {
            if (seconds / candidate <= 12.0)
            {
                spacing = candidate;
                break;
            }
        }

        g.setColour (textColour);
        for (auto t = 0.0; t <= seconds; t += spacing)
        {
            const auto x = axis.getX() + static_cast<int> (std::lround (t / seconds * axis.getWidth()));
            g.drawVerticalLine (x, static_cast<float> (axis.getY()), static_cast<float> (axis.getY() + 6));
            g.drawText (juce::String (t, 0) + " s", x - 30, axis.getY() + 8, 60, 18, juce::Justification::centred);
        }
    }
} // namespace

juce::Image plotWaveforms (const PlotRequest& request)
{
    const auto showGate = request.sequencer.has_value() && request.sequencer->enabled;
    // 536 pixels without the gate lane, 610 with it. This sum must match what is cut from the area
    // below, or the axis gets the wrong height.
    const auto height = titleHeight + 2 * laneHeight + gap + (showGate ? gap + gateLaneHeight : 0) + axisHeight;

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setFont (juce::FontOptions (15.0f));

    g.setColour (textColour);
    g.drawText (request.title, marginLeft, 0, width - marginLeft - marginRight, titleHeight, juce::Justification::centredLeft);

    auto area = juce::Rectangle<int> (marginLeft, titleHeight, width - marginLeft - marginRight, height - titleHeight);
    const auto inputLane = area.removeFromTop (laneHeight);
    area.removeFromTop (gap);
    const auto outputLane = area.removeFromTop (laneHeight);

    // The tuples hold pointers so that the overviews are not copied.
    for (const auto& [lane, audio, colour, label] : { std::tuple { inputLane, &request.input, inputColour, "input" },
                                                      std::tuple { outputLane, &request.output, outputColour, "output" } })
    {
        g.setColour (laneColour);
        g.fillRect (lane);
        drawWaveform (g, *audio, lane, colour);
        drawLaneLabel (g, label, lane);
    }

    if (showGate)
    {
        area.removeFromTop (gap);
        const auto gateLane = area.removeFromTop (gateLaneHeight);
        g.setColour (laneColour);
        g.fillRect (gateLane);
        drawGate (g, request, gateLane);
        drawLaneLabel (g, "sequencer gate", gateLane);
    }

    drawTimeAxis (g, area, static_cast<double> (request.output.totalSamples()) / request.sampleRate);
    return image;
}

void writePng (const juce::Image& image, OutputFile& file)
{
    const auto stream = file.createStream();
    juce::PNGImageFormat png;
    const auto written = png.writeImageToStream (image, *stream);
    // Checked before the encoder's result, so that an error the file itself reports comes ahead of
    // the general message below.
    file.checkWritten();
    if (! written)
        throw ToolError::about (file.name(), "writing the picture failed");
}

// Needs at least one channel, and numSamples within the buffer. Blocks may be of any size, as the
// position carries over in total.
void WaveformOverview::add (const juce::AudioBuffer<float>& audio, int numSamples)
{
    for (int n = 0; n < numSamples; ++n, ++total)
    {
        auto low = audio.getSample (0, n), high = low;
        for (int channel = 1; channel < audio.getNumChannels(); ++channel)
        {
            low = juce::jmin (low, audio.getSample (channel, n));
            high = juce::jmax (high, audio.getSample (channel, n));
        }

        if (total % samplesPerStretch == 0)
        {
            // Merging in place works because pair 2i, 2i + 1 is never behind the slot i being
            // written. The first time, 4096 stretches of 1 sample become 2048 of 2, and sample
            // 4096 still starts a new stretch.
            if (stretches.size() == capacity)
            {
                // Full: pairs merge and every stretch covers twice as many samples.
                for (size_t i = 0; i < capacity / 2; ++i)
                    stretches[i] = stretches[2 * i].getUnionWith (stretches[2 * i + 1]);
                stretches.resize (capacity / 2);
                samplesPerStretch *= 2;
            }

            stretches.push_back ({ low, high });
            continue;
        }

        stretches.back() = stretches.back().getUnionWith ({ low, high });
    }
}

// Needs some audio and a column from 0 to columns - 1. With 4096 stretches over 1486 columns,
// column 1 joins stretches 2 to 4. With fewer stretches than columns, the jmax still gives each
// column one, so neighbours repeat it.
juce::Range<float> WaveformOverview::column (int column, int columns) const
{
    const auto count = static_cast<juce::int64> (stretches.size());
    const auto first = column * count / columns;
    const auto last = juce::jmax (first + 1, (column + 1) * count / columns);

    auto range = stretches[static_cast<size_t> (first)];
    for (auto i = first + 1; i < last; ++i)
        range = range.getUnionWith (stretches[static_cast<size_t> (i)]);

    return range;
}
} // namespace quorl::render
