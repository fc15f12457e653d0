/*
 * Renders the editor into images and compares single pixels with colours worked out beforehand, so
 * a change to a drawing routine or a coordinate shows up here. Translucent colours are blended
 * with over(), and closeTo() allows for rounding. The meter and glow tests write levels straight
 * into the editor to hold the picture at a known value. The timer test works differently: it runs
 * ticks and compares a screen patched by partial repaints byte by byte with a full one.
 */
#include "EditorHarness.h"
#include "RepaintRecorder.h"

#include <cmath>
#include <cstring>

using quorl::test::EditorHarness;

namespace
{
const juce::Colour panel { 0xFF0A0A0D };
const juce::Colour accentHot { 0xFFFF7332 };
const juce::Colour amber { 0xFFFFAA1E };
const juce::Colour red { 0xFFFF371E };
const juce::Colour stepOff { 0xFF23252C };

juce::Colour over (juce::Colour base, juce::Colour top)
{
    return base.overlaidWith (top);
}

// Renderers may round a blend either way; away from edges nothing else may differ.
::testing::AssertionResult closeTo (juce::Colour actual, juce::Colour expected, int tolerance = 1)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && actual.getAlpha() == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

// A pixel well inside segment i of the output meter (segment 0 at the bottom).
juce::Point<int> segmentProbe (int i)
{
    // The 18 segments share 199 pixels, about 11.06 each, counted up from 269 + 206 = 475. For i =
    // 0 the top is 463.94, so the probe is at 463 + 4 = 467; for i = 17 the top is 276 and the
    // probe at 280.
    const auto top = 269.0f + 206.0f - static_cast<float> (i + 1) * 199.0f / 18.0f;
    return { 1014, static_cast<int> (std::floor (top)) + 4 };
}

juce::Colour segmentColour (int i)
{
    return i < 12 ? accentHot : i < 15 ? amber : red;
}
} // namespace

TEST (EditorRender, BackgroundPanelHeaderGridAndMeterWell)
{
    EditorHarness h;
    h.open();
    const auto image = h.render();

    struct Probe
    {
        const char* what;
        int x, y;
        juce::Colour expected;
    };

    // A grid dot raises the panel's red from 10 to about 15, well beyond the tolerance of 1, so
    // the probes beside and below a dot do tell them apart.
    const Probe probes[] {
        { "shell", 5, 5, juce::Colours::black },
        { "shell below the panel", 540, 632, juce::Colours::black },
        { "panel", 700, 560, panel },
        { "header strip", 600, 60, juce::Colour (0xFF060608) },
        { "grid dot", 282, 522, over (panel, juce::Colour (0x05FFFFFF)) },
        { "beside a grid dot", 283, 522, panel },
        { "below a grid dot", 282, 523, panel },
        { "last grid column", 1050, 618, over (panel, juce::Colour (0x05FFFFFF)) },
        { "wordmark bar", 62, 230, over (panel, accentHot.withAlpha (juce::uint8 { 0xCC })) },
        { "meter well", 1002, 300, juce::Colour (0xFF060608) },
    };

    for (const auto& p : probes)
        EXPECT_TRUE (closeTo (image.getPixelAt (p.x, p.y), p.expected)) << p.what << " at " << p.x << ", " << p.y;
}

TEST (EditorRender, MeterLightsOneSegmentPerEighteenthOfTheLevel)
{
    struct Case
    {
        float level;
        int lit;
    };

    EditorHarness h;
    auto& editor = h.open();

    // Lit segments are the level times 18, rounded down and held at 18: 0.75 gives 13.5, hence 13.
    // The float just below 1/18 must light nothing.
    for (const auto c : { Case { 0.0f, 0 }, Case { std::nextafter (1.0f / 18.0f, 0.0f), 0 }, Case { 1.0f / 18.0f, 1 },
                          Case { 0.5f, 9 }, Case { 0.75f, 13 }, Case { 1.0f, 18 }, Case { 2.0f, 18 } })
    {
        SCOPED_TRACE (c.level);
        // Set directly, as going through the timer would smooth the value.
        editor.displayedOutputLevel = c.level;
        const auto image = h.render();

        for (int i = 0; i < 18; ++i)
        {
            const auto at = segmentProbe (i);
            EXPECT_TRUE (closeTo (image.getPixelAt (at.x, at.y), i < c.lit ? segmentColour (i) : stepOff))
                << "segment " << i;
        }
    }
}

TEST (EditorRender, GuideArcGlowFollowsTheGlowLevel)
{
    EditorHarness h;
    auto& editor = h.open();

    // Inside the 6 px glow stroke at 9 o'clock of the intensity knob, clear of the hairline.
    for (const auto& [glow, alpha] : { std::pair { 0.0f, 8 }, std::pair { 1.0f, 13 } })
    {
        SCOPED_TRACE (glow);
        editor.displayedGlowLevel = glow;
        // The cast picks the withAlpha() overload that takes 0 to 255; the float one expects 0 to
        // 1. Alpha 8 and 13 give a red of about 18 and 22, far enough apart for a tolerance of 1.
        const auto expected = over (panel, accentHot.withAlpha (static_cast<juce::uint8> (alpha)));
        EXPECT_TRUE (closeTo (h.render().getPixelAt (324, 368), expected));
    }
}

TEST (EditorRender, StepsLitUnlitAndDisabled)
{
    EditorHarness h;
    h.set ("step0", 1.0f);
    h.set ("step8", 1.0f);
    auto& editor = h.open();

    const auto probe = [&h] (const juce::Image& image, int step)
    {
        const auto b = h.step (step).getBounds();
        return image.getPixelAt (b.getX() + 7, b.getY() + 6);
    };

    h.set ("sequencerEnabled", 1.0f);
    auto image = h.render();
    EXPECT_TRUE (closeTo (probe (image, 0), accentHot));
    EXPECT_TRUE (closeTo (probe (image, 1), stepOff));
    EXPECT_TRUE (closeTo (probe (image, 8), accentHot));
    EXPECT_TRUE (closeTo (probe (image, 9), stepOff));

    // Switched off, the steps keep their colours at 35 % over the panel (steps 8 and 9 sit clear
    // of the guide arc).
    h.set ("sequencerEnabled", 0.0f);
    image = h.render();
    // At 35 % the accent's red is 10 + 0.35 * 245, about 96, and one more step of rounding is
    // allowed here.
    EXPECT_TRUE (closeTo (probe (image, 8), over (panel, accentHot.withAlpha (0.35f)), 2));
    EXPECT_TRUE (closeTo (probe (image, 9), over (panel, stepOff.withAlpha (0.35f)), 2));
    ASSERT_FALSE (editor.getChildComponent (21 + 8)->isEnabled());
}

TEST (EditorRender, KnobsDrawTheirValueArcInTheAccentOfTheirName)
{
    struct Knob
    {
        const char* id;
        int x, y; // on the value arc at 9 o'clock
        juce::Colour accent;
    };

    // The points lie on the knobs' horizontal axis, left of their centres: 66 pixels for intensity
    // (460 - 394), 45 for the smaller two (708 - 663 and 892 - 847).
    for (const auto& knob : { Knob { "intensity", 394, 368, accentHot }, Knob { "ghost", 663, 374, juce::Colour (0xFFDB6075) },
                              Knob { "tone", 847, 374, juce::Colour (0xFF53B2D5) } })
    {
        SCOPED_TRACE (knob.id);
        EditorHarness h;
        h.open();
        auto& parameter = h.parameter (knob.id);

        parameter.setValueNotifyingHost (0.5f); // pointing up: the arc has passed 9 o'clock
        EXPECT_TRUE (closeTo (h.render().getPixelAt (knob.x, knob.y), knob.accent));

        parameter.setValueNotifyingHost (0.0f); // at the start: only the dim track is there
        EXPECT_TRUE (closeTo (h.render().getPixelAt (knob.x, knob.y), over (juce::Colours::black, juce::Colour (0x0EFFFFFF))));
    }
}

TEST (EditorRender, TimerRepaintsEverythingATickChangesOnScreen)
{
    EditorHarness h;
    auto& editor = h.open();
    editor.stopTimer(); // the test drives the ticks
    // A component that is not visible ignores repaint(), and nothing would be recorded.
    editor.setVisible (true);
    // setCachedComponentImage() takes ownership, so this pointer is valid only until the call with
    // nullptr at the end, which deletes the recorder.
    auto* window = new quorl::test::RepaintRecorder (editor);
    editor.setCachedComponentImage (window);

    auto screen = h.render();
    juce::Random random (18);
    int ticksThatRepainted = 0;

    // Bursts, swells and silences, so both the meter and the glow cross their steps both ways.
    for (int tick = 0; tick < 150; ++tick)
    {
        SCOPED_TRACE (tick);
        // 25 ticks each of bursts, full level and silence, run through twice in 150 ticks.
        const auto phase = (tick / 25) % 3;
        const auto level = phase == 0 ? random.nextFloat() * 1.1f : phase == 1 ? 1.0f : 0.0f;
        h.processor.outputLevel.store (level);
        h.processor.glowLevel.store (phase == 2 ? 0.0f : 1.0f - level * 0.5f);

        editor.timerCallback();
        ticksThatRepainted += window->dirty.isEmpty() ? 0 : 1;
        // Brings the screen up to date only where the tick asked for it; anything the tick forgot
        // keeps its old pixels and differs below.
        window->repaintOnto (screen);

        const auto expected = h.render();
        const juce::Image::BitmapData a (screen, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.height; ++y)
            ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), static_cast<size_t> (a.lineStride)), 0)
                << "row " << y << " differs from a full repaint";
    }

    // Silence settles the meter: from then on a tick costs no painting at all.
    EXPECT_GT (ticksThatRepainted, 20);
    // At least 11 of the 150 ticks must ask for no repaint.
    EXPECT_LT (ticksThatRepainted, 140);
    editor.setCachedComponentImage (nullptr);
}

TEST (EditorRender, PopupMenuBackgroundLeavesNoPixelOfItsWindowUnpainted)
{
    EditorHarness h;
    auto& editor = h.open();

    // The menu's window is opaque, so whatever was in its buffer would show through a gap.
    juce::Image window (juce::Image::RGB, 200, 120, false);
    {
        // The inner block ends this Graphics before the pixels are read, so its drawing is
        // finished.
        juce::Graphics g (window);
        // White is none of the colours expected below, so a gap at a probed pixel would show.
        g.fillAll (juce::Colours::white);
        editor.getLookAndFeel().drawPopupMenuBackground (g, 200, 120);
    }

    EXPECT_EQ (window.getPixelAt (0, 0), juce::Colours::black);
    EXPECT_EQ (window.getPixelAt (199, 60), juce::Colours::black);
    EXPECT_EQ (window.getPixelAt (100, 119), juce::Colours::black);
    EXPECT_TRUE (closeTo (window.getPixelAt (100, 60), panel));
}
