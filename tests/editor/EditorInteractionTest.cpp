/*
 * Drives an opened editor as a user and a host would, and checks that controls and parameters
 * agree afterwards. Parameters set before open() show what the editor picks up on opening, those
 * set later show that it keeps following. Clicks and preset choices go the other way and are
 * judged by parameter values, shown texts or the begin, change and end events in a HostRecorder.
 * Such a recorder is created after the setup, so that only the action under test fills it.
 */
#include "EditorHarness.h"

#include <cmath>

using quorl::test::EditorHarness;
using quorl::test::HostRecorder;

namespace
{
constexpr int firstStepIndex = 8; // "step0" in the host's parameter list
} // namespace

TEST (EditorInteraction, OversamplingButtonCyclesTheFactor)
{
    struct Case
    {
        float mode;
        const char* shownAtOpen;
        float next;
        const char* shownAfter;
    };

    // The cycle has three values and wraps: 0 goes to 1, 1 to 2, and 2 back to 0. A fresh harness
    // for each case keeps one click from feeding the next.
    for (const auto c : { Case { 0.0f, "2X", 1.0f, "4X" }, Case { 1.0f, "4X", 2.0f, "8X" }, Case { 2.0f, "8X", 0.0f, "2X" } })
    {
        SCOPED_TRACE (c.shownAtOpen);
        EditorHarness h;
        h.set ("oversamplingMode", c.mode);
        h.open();
        auto& mode = h.button ("mode");
        EXPECT_EQ (mode.getButtonText(), c.shownAtOpen);

        h.click (mode);

        EXPECT_EQ (h.get ("oversamplingMode"), c.next);
        EXPECT_EQ (mode.getButtonText(), c.shownAfter);
        EXPECT_FALSE (mode.getToggleState());
    }
}

TEST (EditorInteraction, StepCountButtonCyclesFourEightSixteenThirtyTwo)
{
    struct Case
    {
        int count;
        int next;
    };

    // Counts off the cycle (reached by automation) fall back to 16.
    for (const auto c : { Case { 4, 8 }, Case { 8, 16 }, Case { 16, 32 }, Case { 32, 4 }, Case { 12, 16 }, Case { 5, 16 } })
    {
        SCOPED_TRACE (c.count);
        EditorHarness h;
        h.set ("sequencerLength", static_cast<float> (c.count));
        h.open();
        auto& length = h.button ("length");
        EXPECT_EQ (length.getButtonText(), juce::String (c.count));

        h.click (length);

        EXPECT_EQ (h.get ("sequencerLength"), static_cast<float> (c.next));
        EXPECT_EQ (length.getButtonText(), juce::String (c.next));
        // The click must also lay the arc out again: from 32 it goes to 4, leaving four steps
        // visible.
        EXPECT_EQ (static_cast<int> (h.visibleSteps().size()), c.next);
    }
}

TEST (EditorInteraction, OnOffButtonsLightExactlyWhenTheSoundHasThemOn)
{
    // The processor switches on above 0.5, so 0.5 itself must show unlit.
    EditorHarness h;
    h.open();
    for (const auto* id : { "incantation", "sequencerEnabled", "step0", "step31" })
    {
        SCOPED_TRACE (id);
        auto& button = h.child<juce::Button> (juce::String (id).startsWith ("step") ? id
                                              : juce::String (id) == "incantation" ? "star" : "power");
        // The values alternate between lit and unlit, so each one after the first has to flip the
        // button. Ending on 0.5 leaves it unlit for the click below.
        for (const auto& [value, lit] : { std::pair { 1.0f, true }, { 0.0f, false }, { 0.5001f, true }, { 0.5f, false } })
        {
            h.set (id, value);
            EXPECT_EQ (button.getToggleState(), lit) << value;
        }

        // triggerClick() only posts a message, so the parameter changes once the queue has been
        // delivered.
        button.triggerClick();
        quorl::test::deliverPendingMessages();
        EXPECT_EQ (h.get (id), 1.0f) << "a click on the unlit button turns it on";
    }
}

//==============================================================================
TEST (EditorInteraction, EveryFactoryPresetSetsItsSound)
{
    struct Row
    {
        int id;
        const char* name;
        float intensity, tone, ghost, outputTrim, oversampling;
    };

    // Starting from 2 and ending on 1: re-picking the entry shown already is not a change.
    const Row rows[] {
        { 2, "Mix Ombrel", 0.45f, 0.0f, 0.15f, -1.0f, 1.0f },
        { 3, "Tape Kiss", 0.58f, -0.05f, 0.28f, -2.0f, 1.0f },
        { 4, "Spell Fire", 0.74f, 0.18f, 0.42f, -3.5f, 2.0f },
        { 5, "Ethereal Glow", 0.25f, 0.85f, 0.75f, -0.5f, 1.0f },
        { 6, "Deep Cauldron", 0.82f, -0.95f, 0.35f, -4.0f, 1.0f },
        { 7, "Quorl's Breath", 0.15f, 0.0f, 0.95f, 0.0f, 2.0f },
        { 8, "Poltergeist", 0.95f, 0.45f, 0.9f, -6.0f, 2.0f },
        { 1, "Gentle Ember", 0.32f, -0.12f, 0.05f, 0.0f, 0.0f },
    };

    EditorHarness h;
    h.open();
    auto& box = h.child<juce::ComboBox> ("");

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Every row expects the preset to switch this on, and the row before would have left it
        // on. Clearing it first makes the check below prove a fresh write.
        h.set ("incantation", 0.0f);
        // The synchronous notification runs the preset's writes inside this call, so they can be
        // read straight after it.
        box.setSelectedId (row.id, juce::sendNotificationSync);

        EXPECT_EQ (box.getText(), row.name);
        EXPECT_NEAR (h.get ("intensity"), row.intensity, 1.0e-5f);
        EXPECT_NEAR (h.get ("tone"), row.tone, 1.0e-5f);
        EXPECT_NEAR (h.get ("ghost"), row.ghost, 1.0e-5f);
        EXPECT_EQ (h.get ("incantation"), 1.0f);
        EXPECT_NEAR (h.get ("outputTrim"), row.outputTrim, 1.0e-5f);
        EXPECT_EQ (h.get ("oversamplingMode"), row.oversampling);
    }
}

TEST (EditorInteraction, TapeKissWritesOneGesturePerParameterAndLeavesTheSequencerAlone)
{
    EditorHarness h;
    h.set ("ghost", 0.9f);
    h.set ("oversamplingMode", 2.0f);
    h.set ("sequencerEnabled", 1.0f);
    h.set ("sequencerLength", 8.0f);
    h.set ("step2", 1.0f);
    h.set ("step5", 1.0f);
    h.open();
    HostRecorder recorder (h.processor);

    h.child<juce::ComboBox> ("").setSelectedId (3, juce::sendNotificationSync);

    // intensity, tone, ghost, incantation, outputTrim, oversamplingMode: each begin, change, end.
    const int expectedOrder[] { 0, 1, 2, 3, 4, 5 };
    // Six parameters with three events each make 18. The assertion stops the test on any other
    // count, which keeps the indices in the loop inside the vector.
    ASSERT_EQ (recorder.events.size(), 3u * std::size (expectedOrder));
    for (size_t n = 0; n < std::size (expectedOrder); ++n)
    {
        SCOPED_TRACE (n);
        EXPECT_EQ (recorder.events[3 * n].kind, HostRecorder::begin);
        EXPECT_EQ (recorder.events[3 * n + 1].kind, HostRecorder::change);
        EXPECT_EQ (recorder.events[3 * n + 2].kind, HostRecorder::end);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ (recorder.events[3 * n + k].index, expectedOrder[n]);
    }

    EXPECT_EQ (h.readout ("intensity").getText(), "58");
    EXPECT_EQ (h.readout ("tone").getText(), "-5");
    EXPECT_EQ (h.readout ("ghost").getText(), "28");
    EXPECT_EQ (h.button ("mode").getButtonText(), "4X");

    EXPECT_EQ (h.get ("sequencerEnabled"), 1.0f);
    EXPECT_EQ (h.get ("sequencerLength"), 8.0f);
    for (int i = 0; i < quorl::numSequencerSteps; ++i)
        EXPECT_EQ (h.get (quorl::stepParameterId (i)), i == 2 || i == 5 ? 1.0f : 0.0f) << "step " << i;
}

//==============================================================================
TEST (EditorInteraction, DiceWritesEveryStepSilencesThoseBeyondTheCountAndNeverLeavesItEmpty)
{
    constexpr int runs = 300;

    for (const auto count : { 4, 12, 32 })
    {
        SCOPED_TRACE (count);
        EditorHarness h;
        h.set ("sequencerLength", static_cast<float> (count));
        h.open();
        auto& dice = h.button ("dice");

        int draws = 0, drawnOn = 0, rescues = 0;
        for (int run = 0; run < runs; ++run)
        {
            // With all steps on beforehand, a step found off must have been written by the dice,
            // including those past the count.
            for (int i = 0; i < quorl::numSequencerSteps; ++i)
                h.set (quorl::stepParameterId (i), 1.0f);

            HostRecorder recorder (h.processor);
            // Calling the handler directly needs no message delivery, so its writes are complete
            // on return.
            dice.onClick();

            // One begin-change-end per write; the writes go to step0 ... step31 in order.
            std::vector<HostRecorder::Event> writes;
            for (const auto& event : recorder.events)
                if (event.kind == HostRecorder::change)
                    writes.push_back (event);
            ASSERT_EQ (recorder.events.size(), 3 * writes.size());
            // Steps are read from writes[0] to writes[31] below, so fewer entries must end the
            // test here.
            ASSERT_GE (writes.size(), 32u);

            int litInCount = 0;
            for (int i = 0; i < quorl::numSequencerSteps; ++i)
            {
                const auto& w = writes[static_cast<size_t> (i)];
                ASSERT_EQ (w.index, firstStepIndex + i);
                ASSERT_TRUE (w.value == 0.0f || w.value == 1.0f);
                if (i >= count)
                {
                    ASSERT_EQ (w.value, 0.0f) << "step " << i << " lies beyond the count";
                    continue;
                }
                // Only steps within the count enter the statistics: a count of 4 gives 300 * 4 =
                // 1200 draws, for which five standard errors are about 0.071.
                ++draws;
                drawnOn += w.value == 1.0f ? 1 : 0;
                litInCount += w.value == 1.0f ? 1 : 0;
            }

            // A draw with nothing lit is followed by a 33rd write that turns on one step within
            // the count, for a count of 4 at index 8 to 11. It stays out of drawnOn, as it would
            // otherwise push the measured share above 0.42.
            if (litInCount == 0)
            {
                ++rescues;
                ASSERT_EQ (writes.size(), 33u);
                EXPECT_GE (writes[32].index, firstStepIndex);
                EXPECT_LT (writes[32].index, firstStepIndex + count);
                EXPECT_EQ (writes[32].value, 1.0f);
            }
            else
            {
                ASSERT_EQ (writes.size(), 32u);
            }

            int litAfter = 0;
            for (int i = 0; i < quorl::numSequencerSteps; ++i)
                litAfter += h.get (quorl::stepParameterId (i)) > 0.5f && i < count ? 1 : 0;
            EXPECT_GE (litAfter, 1);
        }

        // Each step within the count lights with probability 0.42 (about five standard errors).
        EXPECT_NEAR (static_cast<double> (drawnOn) / draws, 0.42, 5.0 * std::sqrt (0.42 * 0.58 / draws));
        // At a count of 4 an empty draw has a chance of 0.58^4, about 0.113, or some 34 in 300
        // runs. At 12 it is about 0.0014, too rare to demand one.
        if (count == 4)
        {
            EXPECT_GT (rescues, 0) << "0.58^4 of the runs should have come up empty";
        }
    }
}

//==============================================================================
TEST (EditorInteraction, ReadoutsRoundTheHundredfoldValue)
{
    struct Case
    {
        const char* id;
        float value;
        const char* shown;
    };

    EditorHarness h;
    h.open();
    EXPECT_EQ (h.readout ("intensity").getText(), "32");
    EXPECT_EQ (h.readout ("tone").getText(), "-12");
    EXPECT_EQ (h.readout ("ghost").getText(), "0");

    // Rounding has to be to the nearest whole: 0.29f is stored just below 0.29, so cutting its
    // exact hundredfold short would give 28. For -0.004 the hundredfold is -0.4, which must appear
    // as 0 without a minus sign.
    for (const auto c : { Case { "tone", -0.57f, "-57" }, Case { "intensity", 0.29f, "29" }, Case { "ghost", 1.0f, "100" },
                          Case { "tone", -1.0f, "-100" }, Case { "tone", 1.0f, "100" }, Case { "tone", -0.004f, "0" },
                          Case { "ghost", 0.006f, "1" }, Case { "intensity", 0.0f, "0" } })
    {
        SCOPED_TRACE (c.id + juce::String (" ") + juce::String (c.value));
        h.set (c.id, c.value);
        EXPECT_EQ (h.readout (c.id).getText(), c.shown);
    }
}

TEST (EditorInteraction, TimerSmoothsThePublishedLevelsEverySixteenMilliseconds)
{
    EditorHarness h;
    auto& editor = h.open();
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 16);
    EXPECT_EQ (editor.displayedOutputLevel, 0.0f);
    EXPECT_EQ (editor.displayedGlowLevel, 0.0f);

    h.processor.outputLevel.store (1.0f);
    h.processor.glowLevel.store (0.5f);
    // Called by hand; the real timer needs the message loop, which does not run between these
    // lines.
    editor.timerCallback();
    // A tick moves the shown level 22 % of the way to the published one: 0.78 * 0 + 0.22 * 1 =
    // 0.22, and for the glow 0.22 * 0.5 = 0.11.
    EXPECT_FLOAT_EQ (editor.displayedOutputLevel, 0.22f);
    EXPECT_FLOAT_EQ (editor.displayedGlowLevel, 0.11f);

    h.processor.outputLevel.store (0.5f);
    h.processor.glowLevel.store (1.0f);
    editor.timerCallback();
    // The output level goes to 0.1716 + 0.11 = 0.2816, the glow to 0.0858 + 0.22 = 0.3058.
    EXPECT_FLOAT_EQ (editor.displayedOutputLevel, 0.78f * 0.22f + 0.22f * 0.5f);
    EXPECT_FLOAT_EQ (editor.displayedGlowLevel, 0.78f * 0.11f + 0.22f);

    // Silence: each tick keeps 78 %, a geometric decay towards zero.
    h.processor.outputLevel.store (0.0f);
    h.processor.glowLevel.store (0.0f);
    // Kept from before the silence, as the decay is computed from here: after 40 ticks 0.78^40,
    // about 0.00005 of it, is left.
    const double output = editor.displayedOutputLevel, glow = editor.displayedGlowLevel;
    for (int tick = 1; tick <= 40; ++tick)
    {
        editor.timerCallback();
        EXPECT_NEAR (editor.displayedOutputLevel, output * std::pow (0.78, tick), 1.0e-6 * output);
        EXPECT_NEAR (editor.displayedGlowLevel, glow * std::pow (0.78, tick), 1.0e-6 * glow);
    }
}
