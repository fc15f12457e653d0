/*
 * Checks where the editor puts its controls and how the step buttons around the intensity knob
 * follow the sequencer parameters. A table covers stacking order, names, texts and bounds;
 * parameterised tests then place single steps on the arc and change the sequencer through three
 * routes, including a second thread and a loaded state. The table test fetches children by
 * position, so the order matters: 21 controls, then the steps, then the tooltip window. Adding or
 * moving a control shifts the indices used here.
 */
#include "EditorHarness.h"

#include <ostream>
#include <string>
#include <thread>

using quorl::test::deliverPendingMessages;
using quorl::test::EditorHarness;
using quorl::test::HostRecorder;

namespace
{
// One expected child of the editor. The index is its place in the child list, where 0 is drawn
// first and so lies at the back.
struct ChildRow
{
    int index;
    const char* name;
    const char* text;    // label text or button text; nullptr where the editor fills it in
    const char* tooltip;
    juce::Rectangle<int> bounds;
    bool visible;
    juce::uint32 textColour; // labels only; 0 elsewhere
};

// Knobs and the combo box are neither label nor button and give an empty text, which is what their
// rows expect.
juce::String textOf (juce::Component& c)
{
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return label->getText();
    if (auto* button = dynamic_cast<juce::Button*> (&c))
        return button->getButtonText();
    return {};
}

juce::String tooltipOf (juce::Component& c)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
        return client->getTooltip();
    return {};
}
} // namespace

TEST (EditorLayout, WindowIsFixedAt1080By640)
{
    EditorHarness h;
    auto& editor = h.open();
    EXPECT_EQ (editor.getWidth(), 1080);
    EXPECT_EQ (editor.getHeight(), 640);
    EXPECT_FALSE (editor.isResizable());
}

TEST (EditorLayout, ChildrenInStackingOrderWithNamesTextsAndBounds)
{
    EditorHarness h;
    // Mode 2 makes row 11 read 8X, which proves that the text comes from the parameter.
    h.set ("oversamplingMode", 2.0f);
    auto& editor = h.open();

    const ChildRow rows[] {
        { 0, "", "QUORL\nOMBREL", "", { 80, 210, 178, 70 }, false, 0xFFDEDAD2 },
        { 1, "intensity", "", "", { 350, 258, 220, 220 }, true, 0 },
        { 2, "", "INTENSITY", "", { 350, 196, 220, 24 }, true, 0xFFDEDAD2 },
        { 3, "", nullptr, "", { 430, 494, 60, 18 }, true, 0xFFDEDAD2 },
        { 4, "ghost", "", "", { 634, 300, 148, 148 }, true, 0 },
        { 5, "", "GHOST", "", { 624, 252, 168, 24 }, true, 0xFFDEDAD2 },
        { 6, "", nullptr, "", { 680, 464, 56, 18 }, true, 0xFF838790 },
        { 7, "tone", "", "", { 818, 300, 148, 148 }, true, 0 },
        { 8, "", "TONE", "", { 808, 252, 168, 24 }, true, 0xFFDEDAD2 },
        { 9, "", nullptr, "", { 860, 464, 64, 18 }, true, 0xFF838790 },
        { 10, "", "", "", { 960, 58, 76, 36 }, false, 0 },
        { 11, "mode", "8X", "Oversampling", { 960, 58, 76, 36 }, true, 0 },
        { 12, "", "OVERSAMPLING", "", { 0, 0, 0, 0 }, true, 0xFF585D6A },
        { 13, "star", "", "Incantation", { 906, 56, 40, 40 }, true, 0 },
        { 14, "", "INCANTATION", "", { 0, 0, 0, 0 }, true, 0xFF585D6A },
        { 15, "", "PRESET", "", { 52, 42, 72, 18 }, true, 0xFF585D6A },
        { 16, "", "", "", { 52, 60, 340, 34 }, true, 0 },
        { 17, "power", "", "Enable sequencer", { 80, 360, 30, 30 }, true, 0 },
        { 18, "", "", "", { 0, 0, 0, 0 }, false, 0 },
        { 19, "length", "16", "Change step count", { 122, 358, 78, 34 }, true, 0 },
        { 20, "dice", "", "Randomize sequence", { 212, 360, 30, 30 }, true, 0 },
    };

    // The controls, then the tooltip window over them.
    ASSERT_EQ (editor.getNumChildComponents(), 21 + quorl::numSequencerSteps + 1);
    // The tooltip window must be the last child, or the controls would cover the tips.
    EXPECT_NE (dynamic_cast<juce::TooltipWindow*> (editor.getChildComponent (21 + quorl::numSequencerSteps)), nullptr);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        // The dereference relies on the child count asserted above; past the end
        // getChildComponent() returns a null pointer.
        auto& c = *editor.getChildComponent (row.index);
        EXPECT_EQ (c.getName(), row.name);
        if (row.text != nullptr)
        {
            EXPECT_EQ (textOf (c), row.text);
        }
        EXPECT_EQ (tooltipOf (c), row.tooltip);
        EXPECT_EQ (c.getBounds(), row.bounds);
        EXPECT_EQ (c.isVisible(), row.visible);
        if (row.textColour != 0)
        {
            EXPECT_EQ (c.findColour (juce::Label::textColourId).getARGB(), row.textColour);
        }
    }

    for (int i = 0; i < quorl::numSequencerSteps; ++i)
    {
        // Names count from 0 and tooltips from 1: child 21 is "step0" with the tip "Step 1".
        auto& step = *editor.getChildComponent (21 + i);
        EXPECT_EQ (step.getName(), "step" + juce::String (i));
        EXPECT_EQ (tooltipOf (step), "Step " + juce::String (i + 1));
        EXPECT_TRUE (dynamic_cast<juce::Button&> (step).getClickingTogglesState());
    }

    // The defaults are no preset's values.
    EXPECT_EQ (dynamic_cast<juce::ComboBox&> (*editor.getChildComponent (16)).getText(), "Custom");
}

TEST (EditorLayout, OpeningAppliesNoPreset)
{
    EditorHarness h;
    h.set ("intensity", 0.9f);
    h.set ("outputTrim", 6.0f);
    // Created before open(), unlike the recorders that watch a single action, so it sees whatever
    // opening the editor sends.
    HostRecorder recorder (h.processor);

    h.open();

    EXPECT_EQ (h.child<juce::ComboBox>("").getText(), "Custom");
    EXPECT_NEAR (h.get ("intensity"), 0.9f, 1.0e-5f);
    EXPECT_NEAR (h.get ("outputTrim"), 6.0f, 1.0e-5f);
    for (const auto& event : recorder.events)
        EXPECT_NE (event.kind, HostRecorder::begin) << "opening the editor started a gesture";
}

//==============================================================================
struct ArcCase
{
    int count;
    int step;
    int x, y, size;
};

// GoogleTest finds this overload through the argument's namespace and prints it for a failing case
// instead of the raw bytes of the struct.
void PrintTo (const ArcCase& c, std::ostream* os)
{
    *os << c.count << " steps, step " << c.step;
}

class StepArc : public ::testing::TestWithParam<ArcCase>
{
};

TEST_P (StepArc, StepSitsWhereTheArcPutsIt)
{
    const auto c = GetParam();
    EditorHarness h;
    h.set ("sequencerLength", static_cast<float> (c.count));
    h.open();

    EXPECT_EQ (h.step (c.step).getBounds(), juce::Rectangle<int> (c.x, c.y, c.size, c.size));
}

// The ends of the arc stay put for all these counts: the first step is centred at 326 + 12 = 338
// and the last at 569 + 12 = 581. From 17 steps on the buttons shrink from 24 to 22, so the
// corners move by one pixel, 327 + 11 = 338, while the centres do not.
INSTANTIATE_TEST_SUITE_P (EditorLayout, StepArc,
                          ::testing::Values (ArcCase { 4, 0, 326, 299, 24 }, ArcCase { 4, 3, 569, 299, 24 },
                                             ArcCase { 16, 0, 326, 299, 24 }, ArcCase { 16, 8, 458, 222, 24 },
                                             ArcCase { 16, 15, 569, 299, 24 }, ArcCase { 17, 0, 327, 300, 22 },
                                             ArcCase { 17, 16, 570, 300, 22 }, ArcCase { 32, 0, 327, 300, 22 },
                                             ArcCase { 32, 31, 570, 300, 22 }),
                          [] (const auto& testInfo)
                          {
                              // GoogleTest allows only letters, digits and underscores in these
                              // names, and each must be unique: 16 and 8 give Count16Step8.
                              return "Count" + std::to_string (testInfo.param.count) + "Step"
                                     + std::to_string (testInfo.param.step);
                          });

TEST (EditorLayout, ExactlyTheCountedStepsShowOnACircleOf134AroundTheIntensityKnob)
{
    for (const auto count : { 4, 7, 16, 17, 32 })
    {
        SCOPED_TRACE (count);
        EditorHarness h;
        h.set ("sequencerLength", static_cast<float> (count));
        h.open();

        const auto visible = h.visibleSteps();
        ASSERT_EQ (static_cast<int> (visible.size()), count);
        // An ascending list of this length that ends at count - 1 can only be 0 to count - 1
        // without a gap.
        EXPECT_EQ (visible.back(), count - 1);

        auto previousX = 0;
        for (const auto i : visible)
        {
            const auto centre = h.step (i).getBounds().toFloat().getCentre();
            // The centre is that of the knob's bounds, 350 + 110 and 258 + 110. The tolerance
            // allows for whole-pixel bounds: step 0 centred at (338, 311) is 134.7 away.
            EXPECT_NEAR (centre.getDistanceFrom ({ 460.0f, 368.0f }), 134.0f, 1.5f) << "step " << i;
            EXPECT_LT (centre.y, 368.0f) << "step " << i; // over the top of the knob
            EXPECT_GT (h.step (i).getX(), previousX) << "steps run left to right";
            previousX = h.step (i).getX();
        }
    }
}

//==============================================================================
enum class Route
{
    messageThread,
    audioThread,
    stateLoad,
};

// Serves both as test name suffix and as printed value, so the names hold letters only.
std::string routeName (Route route)
{
    switch (route)
    {
        case Route::messageThread: return "MessageThread";
        case Route::audioThread: return "AudioThread";
        case Route::stateLoad: return "StateLoad";
    }
    return {};
}

void PrintTo (Route route, std::ostream* os)
{
    *os << routeName (route);
}

class StepsFollowTheSequencer : public ::testing::TestWithParam<Route>
{
protected:
    // Sets "sequencerEnabled" and "sequencerLength" the way a host, an automation lane or a
    // project reload would.
    void apply (EditorHarness& h, bool enabled, int count)
    {
        const auto enabledValue = enabled ? 1.0f : 0.0f;
        const auto countValue = static_cast<float> (count);
        switch (GetParam())
        {
            case Route::messageThread:
                // Unlike the other two routes, this one delivers no messages itself before the
                // steps are checked.
                h.set ("sequencerEnabled", enabledValue);
                h.set ("sequencerLength", countValue);
                break;
            case Route::audioThread:
                // Joining at once keeps the captured references valid and has both parameters
                // written before the messages are handled on this thread.
                std::thread ([&] { h.set ("sequencerEnabled", enabledValue); h.set ("sequencerLength", countValue); }).join();
                deliverPendingMessages();
                break;
            case Route::stateLoad:
            {
                // A second harness supplies the state, so h sees the new values only through
                // setStateInformation().
                EditorHarness donor;
                donor.set ("sequencerEnabled", enabledValue);
                donor.set ("sequencerLength", countValue);
                juce::MemoryBlock state;
                donor.processor.getStateInformation (state);
                h.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                deliverPendingMessages();
                break;
            }
        }
    }

    // A failed ASSERT leaves just this helper; the calling test goes on with its next step.
    static void expectSteps (EditorHarness& h, int count, bool enabled)
    {
        ASSERT_EQ (static_cast<int> (h.visibleSteps().size()), count);
        for (const auto i : h.visibleSteps())
            EXPECT_EQ (h.step (i).isEnabled(), enabled) << "step " << i;
    }
};

TEST_P (StepsFollowTheSequencer, ArcAndEnablementFollowEveryChange)
{
    EditorHarness h;
    h.open();
    // The defaults are 16 steps with the sequencer off, and disabled steps stay visible.
    expectSteps (h, 16, false);

    apply (h, true, 8);
    expectSteps (h, 8, true);
    EXPECT_EQ (h.button ("length").getButtonText(), "8");

    apply (h, false, 8); // the switch alone
    expectSteps (h, 8, false);

    apply (h, false, 32); // the count alone
    expectSteps (h, 32, false);
    // The same place as in the 32-step arc case, now reached by a change to an open editor.
    EXPECT_EQ (h.step (31).getBounds(), juce::Rectangle<int> (570, 300, 22, 22));

    apply (h, true, 32);
    expectSteps (h, 32, true);
}

INSTANTIATE_TEST_SUITE_P (EditorLayout, StepsFollowTheSequencer,
                          ::testing::Values (Route::messageThread, Route::audioThread, Route::stateLoad),
                          [] (const auto& testInfo) { return routeName (testInfo.param); });

TEST (EditorLayout, PowerButtonEnablesAndDisablesTheStepsAtOnce)
{
    EditorHarness h;
    h.open();
    auto& power = h.button ("power");

    h.click (power);
    EXPECT_EQ (h.get ("sequencerEnabled"), 1.0f);
    for (const auto i : h.visibleSteps())
        EXPECT_TRUE (h.step (i).isEnabled()) << "step " << i;

    h.click (power);
    EXPECT_EQ (h.get ("sequencerEnabled"), 0.0f);
    for (const auto i : h.visibleSteps())
        EXPECT_FALSE (h.step (i).isEnabled()) << "step " << i;
}

TEST (EditorLayout, SequencerAlreadyOnWithFourStepsLaysOutOnOpening)
{
    // Four is where the hidden step-count slider starts, so its attachment alone would not move it.
    EditorHarness h;
    h.set ("sequencerEnabled", 1.0f);
    h.set ("sequencerLength", 4.0f);
    h.open();

    // The inner parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ (h.visibleSteps(), (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (h.step (0).getBounds(), juce::Rectangle<int> (326, 299, 24, 24));
    EXPECT_TRUE (h.step (3).isEnabled());
    EXPECT_EQ (h.button ("length").getButtonText(), "4");
}
