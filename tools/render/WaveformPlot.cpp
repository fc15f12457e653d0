#include "WaveformPlot.h"

#include "ToolError.h"

#include <cmath>

namespace quorl::render
{
namespace
{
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

    juce::Range<int> samplesInColumn (int column, int columns, int numSamples)
    {
        const auto at = [&] (int c) { return static_cast<int> (static_cast<juce::int64> (c) * numSamples / columns); };
        return { at (column), juce::jmax (at (column) + 1, at (column + 1)) };
    }

    void drawWaveform (juce::Graphics& g, const juce::AudioBuffer<float>& audio, juce::Rectangle<int> lane, juce::Colour colour)
    {
        g.setColour (gridColour);
        g.drawHorizontalLine (lane.getCentreY(), static_cast<float> (lane.getX()), static_cast<float> (lane.getRight()));
        g.setColour (colour);

        const auto halfHeight = static_cast<float> (lane.getHeight()) * 0.5f;
        const auto centre = static_cast<float> (lane.getCentreY());

        for (int x = 0; x < lane.getWidth(); ++x)
        {
            const auto samples = samplesInColumn (x, lane.getWidth(), audio.getNumSamples());
            if (samples.getStart() >= audio.getNumSamples())
                break;

            auto low = 0.0f, high = 0.0f;
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            {
                const auto range = audio.findMinMax (channel, samples.getStart(),
                                                     juce::jmin (samples.getLength(), audio.getNumSamples() - samples.getStart()));
                low = juce::jmin (low, range.getStart());
                high = juce::jmax (high, range.getEnd());
            }

            g.drawVerticalLine (lane.getX() + x,
                                centre - juce::jlimit (-1.0f, 1.0f, high) * halfHeight,
                                centre - juce::jlimit (-1.0f, 1.0f, low) * halfHeight + 1.0f);
        }
    }

    bool gateOpenAt (const SequencerSettings& sequencer, double beatsPerMinute, double sampleRate, int sample)
    {
        const auto step = static_cast<int> (std::floor (4.0 * sample / sampleRate * beatsPerMinute / 60.0));
        return sequencer.steps[static_cast<size_t> (step % juce::jlimit (1, 32, sequencer.length))];
    }

    void drawGate (juce::Graphics& g, const PlotRequest& request, juce::Rectangle<int> lane)
    {
        g.setColour (gateColour);
        const auto numSamples = request.output.getNumSamples();

        for (int x = 0; x < lane.getWidth(); ++x)
        {
            const auto first = samplesInColumn (x, lane.getWidth(), numSamples).getStart();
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

    drawTimeAxis (g, area, request.output.getNumSamples() / request.sampleRate);
    return image;
}

void writePng (const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream stream (file);
    if (stream.failedToOpen() || ! stream.setPosition (0) || stream.truncate().failed())
        throw ToolError::aboutFile (file, "cannot be written");

    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream) || (stream.flush(), stream.getStatus().failed()))
        throw ToolError::aboutFile (file, "writing the picture failed");
}
} // namespace quorl::render
