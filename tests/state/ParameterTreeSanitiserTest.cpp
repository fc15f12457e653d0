// The sanitiser's own output: the value-tree state repairs some values later by itself, which would
// hide a sanitiser that forgot to.

#include "support/ProcessorHelpers.h"

#include <state/ParameterTreeSanitiser.h>

#include <gtest/gtest.h>

using namespace quorl::test;

namespace
{
juce::ValueTree treeWith (const juce::String& id, const juce::var& value)
{
    juce::ValueTree tree ("PARAMETERS");
    juce::ValueTree child ("PARAM");
    child.setProperty ("id", id, nullptr);
    child.setProperty ("value", value, nullptr);
    tree.appendChild (child, nullptr);
    return tree;
}
} // namespace

TEST (ParameterTreeSanitiser, WritesRepairedValuesIntoTheTree)
{
    struct Case
    {
        const char* id;
        // Either text, as a tree parsed from XML holds it, or a number; the first two cases expect
        // the same repair for both.
        juce::var stored;
        double expected;
    };
    // 1e300 is too large for a float but still finite, so it goes to the top of the range, 32, and
    // is not replaced by the current value as "nan" is.
    const Case cases[] = {
        { "intensity", "5", 1.0 },
        { "intensity", 5.0, 1.0 },
        { "outputTrim", "-100", -18.0 },
        { "sequencerLength", "1e300", 32.0 },
        { "tone", "nan", -0.3 },       // the current value
        { "tone", "loud", -0.3 },
        { "step3", "0.5", 0.5 },       // in range: kept as it stands
        { "tone", "-0.125", -0.125 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + "=" + c.stored.toString());
        QuorlAudioProcessor processor;
        setValue (processor, "tone", -0.3f);

        auto tree = treeWith (c.id, c.stored);
        quorl::sanitiseParameterTree (tree, processor.valueTreeState);

        const auto value = tree.getChild (0).getProperty ("value");
        // The float -0.3f widened to double lies about 1.2e-8 away from -0.3, hence the tolerance.
        EXPECT_NEAR (static_cast<double> (value), c.expected, 1e-7);
    }
}

TEST (ParameterTreeSanitiser, AppendsEveryParameterTheTreeLacksWithItsCurrentValue)
{
    QuorlAudioProcessor processor;
    setValue (processor, "ghost", 0.4f);

    auto tree = treeWith ("tone", 0.1);
    quorl::sanitiseParameterTree (tree, processor.valueTreeState);

    ASSERT_EQ (tree.getNumChildren(), 40);
    // The 39 missing parameters follow the given one in id order. Ghost is first, and step9 is
    // last because character order puts it after step10 and the like, while tone already stands at
    // index 0.
    EXPECT_EQ (tree.getChild (1).getProperty ("id").toString(), "ghost");
    EXPECT_NEAR (static_cast<double> (tree.getChild (1).getProperty ("value")), 0.4, 1e-7);
    EXPECT_EQ (tree.getChild (39).getProperty ("id").toString(), "step9");
}
