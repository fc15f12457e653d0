#include "PluginEditor.h"

#include "ParameterGesture.h"
#include "Theme.h"

#include <cmath>
#include <utility>

using namespace quorl::editor;

namespace
{
    constexpr float stepArcStart = 3.577925f; // 205 degrees
    constexpr float stepArcSweep = 2.268928f; // 130 degrees
    constexpr float guideArcEnd = 5.846853f;  // 335 degrees
    constexpr float stepArcRadius = 134.0f;
    constexpr int meterSegments = 18;

    constexpr auto& oversampling = quorl::plugins::ombrel::mainParameter ("oversamplingMode");
    constexpr int oversamplingChoices = static_cast<int> (oversampling.maxValue - oversampling.minValue) + 1;

    /** The button's caption for a choice of oversampling, counted from the first: "2X", "4X" or "8X". */
    juce::String oversamplingText (int choice)
    {
        return quorl::asText (oversampling.choices[static_cast<size_t> (choice)]).toUpperCase();
    }

    int nextStepCount (int current)
    {
        switch (current)
        {
            case 4:  return 8;
            case 8:  return 16;
            case 16: return 32;
            case 32: return 4;
            default: return 16;
        }
    }

    void configureKnob (juce::Slider& knob, const juce::String& name, double minimum, std::function<void()> onChange)
    {
        knob.setName (name);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The attachment replaces this range with the parameter's; until it is made, the knob
        // already spans its parameter's values.
        knob.setRange (minimum, 1.0, 0.001);
        knob.onValueChange = std::move (onChange);
    }

    void configureLabel (juce::Label& label, const juce::String& text, juce::Colour colour, const juce::Font& font)
    {
        label.setText (text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, colour);
        label.setFont (font);
    }

    void configureReadout (juce::Label& label, juce::Colour colour, const juce::Font& font)
    {
        configureLabel (label, {}, colour, font);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    }

    void configureToggle (juce::TextButton& button, const juce::String& name, const juce::String& tooltip)
    {
        button.setName (name);
        button.setButtonText ({});
        button.setClickingTogglesState (true);
        button.setTooltip (tooltip);
    }

    void configureAction (juce::TextButton& button, const juce::String& name, const juce::String& tooltip,
                          std::function<void()> onClick)
    {
        button.setName (name);
        button.setTooltip (tooltip);
        button.onClick = std::move (onClick);
    }

    juce::String readoutText (const juce::Slider& slider)
    {
        return juce::String (juce::roundToInt (slider.getValue() * 100.0));
    }

    float headerRight (float editorWidth)
    {
        const auto panelWidth = juce::jmax (editorWidth - 36.0f, 0.0f);
        return 28.0f + juce::jmax (panelWidth - 20.0f, 0.0f);
    }

    // Centred on the tone knob's height, 24 px inside the header's right end.
    juce::Rectangle<float> meterWell (float editorWidth, juce::Rectangle<int> toneKnob)
    {
        const auto tone = toneKnob.toFloat();
        return { headerRight (editorWidth) - 52.0f, tone.getY() + tone.getHeight() * 0.5f - 105.0f, 28.0f, 210.0f };
    }

    // Down the left side of the intensity knob, 24 px out from its edge.
    juce::Path guideArc (juce::Rectangle<int> intensityKnob)
    {
        const auto knob = intensityKnob.toFloat();
        const auto rx = juce::jmax (knob.getWidth() + 48.0f, 0.0f) / 2.0f;
        const auto ry = juce::jmax (knob.getHeight() + 48.0f, 0.0f) / 2.0f;
        return centredArc (knob.getX() - 24.0f + rx, knob.getY() - 24.0f + ry, rx, ry, stepArcStart, guideArcEnd);
    }

    // What the glow's colour reaches: a band along the arc, as chords between points spaced along it,
    // each chord's bounds widened by half the widest stroke and a margin for the anti-aliased edge and
    // for the curve bulging past the chord. A band rather than the arc's bounding box, which would take
    // in the knob and every step button. Twelve chords: more make clipping to the many rectangles cost
    // more than the pixels saved; fewer make boxes wide enough for their edges to cut anti-aliased
    // shapes nearby, which a clipped repaint blends a level off from a full one.
    juce::RectangleList<int> guideArcArea (juce::Rectangle<int> intensityKnob)
    {
        constexpr int chords = 12;
        const auto arc = guideArc (intensityKnob);
        const auto length = arc.getLength();
        const auto radius = static_cast<float> (juce::jmin (intensityKnob.getWidth(), intensityKnob.getHeight())) / 2.0f + 24.0f;
        const auto chord = length / static_cast<float> (chords);
        const auto reach = 3.0f + 3.0f + chord * chord / (8.0f * radius); // stroke, margin, bulge

        juce::RectangleList<int> area;
        auto from = arc.getPointAlongPath (0.0f);
        for (int i = 1; i <= chords; ++i)
        {
            const auto to = arc.getPointAlongPath (chord * static_cast<float> (i));
            area.add (juce::Rectangle<float> (from, to).expanded (reach).getSmallestIntegerContainer());
            from = to;
        }
        return area;
    }

    // The meter and the glow depend on the displayed levels only through these two, which lets the
    // timer repaint just what a tick changes on screen.
    int litMeterSegments (float level)
    {
        int lit = 0;
        while (lit < meterSegments && static_cast<float> (lit + 1) / static_cast<float> (meterSegments) <= level)
            ++lit;
        return lit;
    }

    juce::Colour guideGlowColour (float glowLevel)
    {
        return accentHot.withAlpha (0.03f + 0.02f * glowLevel);
    }
} // namespace

//==============================================================================
QuorlAudioEditor::QuorlAudioEditor (QuorlAudioProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit), audioProcessor (processorToEdit), presetBox (processorToEdit)
{
    setSize (1080, 640);
    setLookAndFeel (&lookAndFeel);

    configureLabel (wordmarkLabel, "QUORL\nOMBREL", inkColour, makeDisplayFont (30.0f));
    wordmarkLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (wordmarkLabel);
    wordmarkLabel.setVisible (false);

    const auto knobChanged = [this] { updateValueLabels(); };
    const auto valueColour = inkMuted.brighter (0.35f);

    configureKnob (intensitySlider, "intensity", 0.0, knobChanged);
    addAndMakeVisible (intensitySlider);
    configureLabel (intensityLabel, "INTENSITY", inkColour, makeUiFont (15.0f, "Bold"));
    intensityLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (intensityLabel);
    configureReadout (intensityValueLabel, inkColour, makeUiFont (14.0f, "Bold"));
    addAndMakeVisible (intensityValueLabel);

    configureKnob (ghostSlider, "ghost", 0.0, knobChanged);
    addAndMakeVisible (ghostSlider);
    configureLabel (ghostLabel, "GHOST", inkColour, makeUiFont (14.0f, "Bold"));
    ghostLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (ghostLabel);
    configureReadout (ghostValueLabel, valueColour, makeUiFont (13.0f, "Bold"));
    addAndMakeVisible (ghostValueLabel);

    configureKnob (toneSlider, "tone", -1.0, knobChanged);
    addAndMakeVisible (toneSlider);
    configureLabel (toneLabel, "TONE", inkColour, makeUiFont (14.0f, "Bold"));
    toneLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (toneLabel);
    configureReadout (toneValueLabel, valueColour, makeUiFont (13.0f, "Bold"));
    addAndMakeVisible (toneValueLabel);

    oversamplingSlider.setRange (oversampling.minValue, oversampling.maxValue, 1.0);
    oversamplingSlider.onValueChange = [this]
    {
        const auto choice = juce::jlimit (0, oversamplingChoices - 1, juce::roundToInt (oversamplingSlider.getValue() - oversampling.minValue));
        oversamplingButton.setButtonText (oversamplingText (choice));
    };
    oversamplingSlider.setVisible (false);
    addChildComponent (oversamplingSlider);

    configureAction (oversamplingButton, "mode", "Oversampling", [this]
    {
        const auto next = std::fmod (oversamplingSlider.getValue() - oversampling.minValue + 1.0, oversamplingChoices);
        oversamplingSlider.setValue (oversampling.minValue + next, juce::sendNotification);
    });
    addAndMakeVisible (oversamplingButton);
    configureLabel (oversamplingLabel, "OVERSAMPLING", inkMuted, makeUiFont (12.0f, "Bold"));
    addAndMakeVisible (oversamplingLabel);

    configureToggle (incantationButton, "star", "Incantation");
    addAndMakeVisible (incantationButton);
    configureLabel (incantationLabel, "INCANTATION", inkMuted, makeUiFont (12.0f, "Bold"));
    addAndMakeVisible (incantationLabel);

    configureLabel (presetLabel, "PRESET", inkMuted, makeUiFont (12.0f, "Bold"));
    addAndMakeVisible (presetLabel);

    addAndMakeVisible (presetBox);

    configureToggle (sequencerPowerButton, "power", "Enable sequencer");
    // The steps take clicks only while the sequencer runs, however the switch was thrown.
    sequencerPowerButton.onClick = [this] { resized(); };
    addAndMakeVisible (sequencerPowerButton);

    sequencerLengthSlider.setRange (4.0, 32.0, 1.0);
    sequencerLengthSlider.onValueChange = [this]
    {
        sequencerLengthButton.setButtonText (juce::String (juce::roundToInt (sequencerLengthSlider.getValue())));
        resized();
    };
    addChildComponent (sequencerLengthSlider);

    configureAction (sequencerLengthButton, "length", "Change step count", [this]
    {
        const auto next = nextStepCount (juce::roundToInt (sequencerLengthSlider.getValue()));
        sequencerLengthSlider.setValue (next, juce::sendNotification);
    });
    addAndMakeVisible (sequencerLengthButton);

    configureAction (randomizeButton, "dice", "Randomize sequence", [this] { randomizeSequencerSteps(); });
    addAndMakeVisible (randomizeButton);

    for (int i = 0; i < quorl::numSequencerSteps; ++i)
    {
        auto& step = stepButtons[static_cast<size_t> (i)];
        configureToggle (step, "step" + juce::String (i), "Step " + juce::String (i + 1));
        addAndMakeVisible (step);
    }

    auto& state = audioProcessor.valueTreeState;
    intensityAttachment = std::make_unique<SliderAttachment> (state, "intensity", intensitySlider);
    ghostAttachment = std::make_unique<SliderAttachment> (state, "ghost", ghostSlider);
    toneAttachment = std::make_unique<SliderAttachment> (state, "tone", toneSlider);
    oversamplingAttachment = std::make_unique<SliderAttachment> (state, "oversamplingMode", oversamplingSlider);
    incantationAttachment = std::make_unique<ButtonAttachment> (state, "incantation", incantationButton);
    sequencerEnabledAttachment = std::make_unique<ButtonAttachment> (state, "sequencerEnabled", sequencerPowerButton);
    sequencerLengthAttachment = std::make_unique<SliderAttachment> (state, "sequencerLength", sequencerLengthSlider);
    for (int i = 0; i < quorl::numSequencerSteps; ++i)
        stepAttachments[static_cast<size_t> (i)] = std::make_unique<ButtonAttachment> (
            state, quorl::stepParameterId (i), stepButtons[static_cast<size_t> (i)]);

    // Last, so it lies over every control.
    addChildComponent (tooltipWindow);

    updateValueLabels();
    oversamplingSlider.onValueChange();
    // Also lays the steps out: the attachment moves the slider only when the count differs from 4.
    sequencerLengthSlider.onValueChange();

    startTimer (16);
}

QuorlAudioEditor::~QuorlAudioEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
void QuorlAudioEditor::resized()
{
    const auto right = juce::jmax (getWidth() - 36, 20);

    presetLabel.setBounds (52, 42, 72, 18);
    presetBox.setBounds (52, 60, 340, 34);
    // The two captions stay among the window's children, in their places in its order, but take
    // no room: the star and the "4X" button carry their own tooltips instead.
    incantationLabel.setBounds (0, 0, 0, 0);
    incantationButton.setBounds (right - 138, 56, 40, 40);
    oversamplingLabel.setBounds (0, 0, 0, 0);
    oversamplingButton.setBounds (right - 84, 58, 76, 36);
    oversamplingSlider.setBounds (oversamplingButton.getBounds());
    wordmarkLabel.setBounds (80, 210, 178, 70);
    sequencerPowerButton.setBounds (80, 360, 30, 30);
    sequencerLengthButton.setBounds (122, 358, 78, 34);
    randomizeButton.setBounds (212, 360, 30, 30);
    intensityLabel.setBounds (350, 196, 220, 24);
    intensitySlider.setBounds (350, 258, 220, 220);
    intensityValueLabel.setBounds (430, 494, 60, 18);
    ghostLabel.setBounds (624, 252, 168, 24);
    ghostSlider.setBounds (634, 300, 148, 148);
    ghostValueLabel.setBounds (680, 464, 56, 18);
    toneLabel.setBounds (808, 252, 168, 24);
    toneSlider.setBounds (818, 300, 148, 148);
    toneValueLabel.setBounds (860, 464, 64, 18);

    // The steps sit clockwise over the top of the intensity knob, step 0 at the left end.
    const auto count = juce::roundToInt (sequencerLengthSlider.getValue());
    const auto enabled = sequencerPowerButton.getToggleState();
    const auto knob = intensitySlider.getBounds();
    const auto cx = static_cast<float> (knob.getX() + knob.getWidth() / 2);
    const auto cy = static_cast<float> (knob.getY() + knob.getHeight() / 2);
    const auto size = count < 17 ? 24 : 22;
    const auto half = static_cast<float> (size) / 2.0f;

    for (int i = 0; i < quorl::numSequencerSteps; ++i)
    {
        auto& step = stepButtons[static_cast<size_t> (i)];
        if (i >= count)
        {
            step.setVisible (false);
            continue;
        }

        const auto t = static_cast<float> (i) / static_cast<float> (count - 1);
        const auto angle = std::fma (t, stepArcSweep, stepArcStart);
        step.setVisible (true);
        step.setEnabled (enabled);
        step.setBounds (static_cast<int> (cx + stepArcRadius * std::cos (angle) - half),
                        static_cast<int> (cy + stepArcRadius * std::sin (angle) - half), size, size);
    }
}

void QuorlAudioEditor::updateValueLabels()
{
    intensityValueLabel.setText (readoutText (intensitySlider), juce::dontSendNotification);
    ghostValueLabel.setText (readoutText (ghostSlider), juce::dontSendNotification);
    toneValueLabel.setText (readoutText (toneSlider), juce::dontSendNotification);
}

void QuorlAudioEditor::randomizeSequencerSteps()
{
    constexpr float threshold = 0.58f;
    const auto count = juce::roundToInt (sequencerLengthSlider.getValue());
    auto& random = juce::Random::getSystemRandom();
    auto& state = audioProcessor.valueTreeState;

    // Steps past the count are silenced too, so a longer count later starts from a clean pattern.
    int lit = 0;
    for (int i = 0; i < quorl::numSequencerSteps; ++i)
    {
        const auto on = i < count && random.nextFloat() > threshold;
        lit += on ? 1 : 0;
        if (auto* parameter = state.getParameter (quorl::stepParameterId (i)))
            quorl::writeAsGesture (*parameter, on ? 1.0f : 0.0f);
    }

    // An empty pattern would leave the sequencer silent: light one step at random instead.
    if (count >= 1 && lit == 0)
        if (auto* parameter = state.getParameter (quorl::stepParameterId (random.nextInt (count))))
            quorl::writeAsGesture (*parameter, 1.0f);
}

void QuorlAudioEditor::timerCallback()
{
    presetBox.refresh();

    const auto output = audioProcessor.outputLevel.load (std::memory_order_relaxed);
    const auto glow = audioProcessor.glowLevel.load (std::memory_order_relaxed);
    const auto litBefore = litMeterSegments (displayedOutputLevel);
    const auto glowBefore = guideGlowColour (displayedGlowLevel);

    displayedOutputLevel = std::fma (0.78f, displayedOutputLevel, 0.22f * output);
    displayedGlowLevel = std::fma (0.78f, displayedGlowLevel, 0.22f * glow);

    // Most ticks change nothing on screen, and repainting the whole window every time cost a quarter
    // of the frame. A repaint paints everything under its area again from the background up, so
    // repainting just the meter well, or just the band the glow reaches, gives the pixels of a full
    // repaint, as long as the area's edges cut no anti-aliased shape (see guideArcArea).
    if (guideGlowColour (displayedGlowLevel) != glowBefore)
        for (const auto& area : guideArcArea (intensitySlider.getBounds()))
            repaint (area);
    if (litMeterSegments (displayedOutputLevel) != litBefore)
        repaint (meterWell (static_cast<float> (getWidth()), toneSlider.getBounds()).getSmallestIntegerContainer());
}

//==============================================================================
void QuorlAudioEditor::paint (juce::Graphics& g)
{
    // Pieces outside the area being repainted are skipped: text layout and path stroking cost time
    // even where nothing of them would land.
    const auto clip = g.getClipBounds();
    const auto needed = [&g] (juce::Rectangle<float> area) { return g.clipRegionIntersects (area.getSmallestIntegerContainer()); };

    const auto width = static_cast<float> (getWidth()), height = static_cast<float> (getHeight());

    g.fillAll (juce::Colours::black);

    const juce::Rectangle<float> panel (18.0f, 18.0f, juce::jmax (width - 36.0f, 0.0f), juce::jmax (height - 36.0f, 0.0f));
    g.setColour (panelColour);
    g.fillRect (panel);

    g.setColour (juce::Colour (0x05FFFFFF));
    if (panel.getRight() > 42.0f && panel.getBottom() > 42.0f)
        for (auto x = 42; static_cast<float> (x) < panel.getRight(); x += 24)
            for (auto y = 42; static_cast<float> (y) < panel.getBottom(); y += 24)
                if (clip.contains (x, y))
                    g.fillRect (juce::Rectangle<float> (static_cast<float> (x), static_cast<float> (y), 1.0f, 1.0f));

    g.setColour (juce::Colour (0x0EFFFFFF));
    g.drawRect (panel, 0.8f);
    drawCornerBrackets (g, panel, 22.0f, accentHot.withAlpha (juce::uint8 { 0xA6 }));

    const auto headerEnd = headerRight (width);
    g.setColour (juce::Colour (0xFF060608));
    g.fillRect (juce::Rectangle<float> (28.0f, 28.0f, headerEnd - 28.0f, 78.0f));
    g.setColour (accentHot.withAlpha (juce::uint8 { 0x80 }));
    g.drawLine (28.0f, 106.0f, headerEnd, 106.0f, 0.8f);
    g.setColour (accentHot.withAlpha (juce::uint8 { 0xBF }));
    g.fillRect (juce::Rectangle<float> (28.0f, 102.0f, 4.0f, 5.0f));
    g.fillRect (juce::Rectangle<float> (headerEnd - 4.0f, 102.0f, 4.0f, 5.0f));

    g.setColour (accentHot.withAlpha (juce::uint8 { 0xCC }));
    g.fillRect (juce::Rectangle<float> (62.0f, 206.0f, 2.0f, 60.0f));

    // The etched copies sit a pixel or two off the label's rectangle.
    const auto wordmark = wordmarkLabel.getBounds().toFloat();
    if (needed (wordmark.expanded (4.0f)))
        drawEtchedWordmark (g, wordmark);

    for (const auto* knob : { &intensitySlider, &ghostSlider, &toneSlider })
    {
        const auto b = knob->getBounds().toFloat();
        const juce::Rectangle<float> shadow (b.getX() + 16.0f, b.getY() + 26.0f,
                                             juce::jmax (b.getWidth() - 32.0f, 0.0f), juce::jmax (b.getHeight() - 32.0f, 0.0f));
        if (needed (shadow))
        {
            g.setColour (juce::Colour (0x28000000));
            g.fillEllipse (shadow);
        }
    }

    // The guide arc glows with the processor's activity; even at rest it never fades out.
    const auto arc = guideArc (intensitySlider.getBounds());
    if (needed (arc.getBounds().expanded (4.0f)))
    {
        g.setColour (juce::Colour (0x08FFFFFF));
        strokeRounded (g, arc, 1.0f);
        g.setColour (guideGlowColour (displayedGlowLevel));
        strokeRounded (g, arc, 6.0f);
    }

    const auto meter = meterWell (width, toneSlider.getBounds());
    const auto meterX = meter.getX(), meterY = meter.getY();
    g.setColour (displayColour);
    g.fillRect (meter);
    g.setColour (juce::Colour (0x10FFFFFF));
    g.drawRect (juce::Rectangle<float> (meterX + 0.5f, meterY + 0.5f, 27.0f, 209.0f), 0.7f);
    drawCornerBrackets (g, meter, 7.0f, accentHot.withAlpha (juce::uint8 { 0x73 }));

    const juce::Rectangle<int> caption (static_cast<int> (meterX - 8.0f), static_cast<int> (meterY - 20.0f), 44, 16);
    if (needed (caption.toFloat().expanded (2.0f)))
    {
        g.setColour (inkMuted);
        g.setFont (makeUiFont (10.0f, "Bold"));
        g.drawFittedText ("OUTPUT", caption, juce::Justification::centred, 1, 0.0f);
    }

    const auto lit = litMeterSegments (displayedOutputLevel);
    for (int i = 0; i < meterSegments; ++i)
    {
        const auto segmentColour = i < 12 ? accentHot : i < 15 ? juce::Colour (0xFFFFAA1E) : alertColour;
        const auto top = std::fma (static_cast<float> (i + 1), -11.055555f, meterY + 203.0f) + 3.0f;

        g.setColour (i < lit ? segmentColour : stepOffColour);
        g.fillRect (juce::Rectangle<float> (meterX + 5.0f, top, 18.0f, 8.055555f));

        if (i < lit)
        {
            g.setColour (segmentColour.withAlpha (juce::uint8 { 0x2E }));
            g.fillRect (juce::Rectangle<float> (meterX + 3.0f, top - 1.0f, 22.0f, 10.055555f));
        }
    }
}
