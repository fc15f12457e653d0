/*
 * Pins down the processor's 40 host parameters: their order, ids, names, ranges, defaults and
 * text. Eight rows are written out in a table and the 32 step parameters are worked out from their
 * index, so one loop can check them together. The range and text tests then address parameters by
 * index and so rest on the order that the first test checks. The last test covers how a stored
 * value is turned into the one that is heard.
 */
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Limits and default are in the parameter's own units, not the host's 0 to 1.
struct CatalogueRow
{
    const char* id;
    const char* name;
    float min, max, defaultValue, skew;
};

// A row's position is its parameter's index, so moving a row changes what the indices 0 to 7 stand
// for in the tests below.
const CatalogueRow mainRows[] = {
    { "intensity", "Intensity", 0.0f, 1.0f, 0.32f, 0.7f },
    { "tone", "Tone", -1.0f, 1.0f, -0.12f, 1.0f },
    { "ghost", "Ghost", 0.0f, 1.0f, 0.0f, 1.0f },
    { "incantation", "Incantation", 0.0f, 1.0f, 0.0f, 1.0f },
    { "outputTrim", "Output Trim", -18.0f, 12.0f, 0.0f, 1.0f },
    { "oversamplingMode", "Oversampling", 0.0f, 2.0f, 1.0f, 1.0f },
    { "sequencerEnabled", "Sequencer Enable", 0.0f, 1.0f, 0.0f, 1.0f },
    { "sequencerLength", "Sequencer Length", 4.0f, 32.0f, 16.0f, 1.0f },
};

CatalogueRow expectedRow (int index)
{
    if (index < 8)
        return mainRows[index];
    // The null id and name tell the caller to build both from the index.
    return { nullptr, nullptr, 0.0f, 1.0f, 0.0f, 1.0f };
}

juce::AudioParameterFloat& parameterAt (QuorlAudioProcessor& processor, int index)
{
    return *dynamic_cast<juce::AudioParameterFloat*> (processor.getParameters()[index]);
}
} // namespace

TEST (ParameterCatalogue, FortyFloatParametersInCatalogueOrder)
{
    QuorlAudioProcessor processor;
    // Stops the test on a wrong count, because the loop and the two checks after it index up to
    // 39.
    ASSERT_EQ (processor.getParameters().size(), 40);

    for (int i = 0; i < 40; ++i)
    {
        SCOPED_TRACE (i);
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (processor.getParameters()[i]);
        ASSERT_NE (parameter, nullptr);

        const auto row = expectedRow (i);
        // Ids count from 0 and names from 1: index 8 gives "step0" and "Step 1", index 39 gives
        // "step31" and "Step 32".
        const auto id = row.id != nullptr ? juce::String (row.id) : "step" + juce::String (i - 8);
        const auto name = row.name != nullptr ? juce::String (row.name) : "Step " + juce::String (i - 7);

        EXPECT_EQ (parameter->getParameterID(), id);
        EXPECT_EQ (parameter->getName (100), name);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->range.start, row.min);
        EXPECT_EQ (parameter->range.end, row.max);
        EXPECT_EQ (parameter->range.skew, row.skew);
        // An interval of 0 leaves the range continuous, even for the switches and the whole-number
        // parameters.
        EXPECT_EQ (parameter->range.interval, 0.0f);
        EXPECT_FALSE (parameter->range.symmetricSkew);
        EXPECT_FLOAT_EQ (parameter->get(), row.defaultValue);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
    }

    EXPECT_EQ (processor.getParameters()[8]->getName (100), "Step 1");
    EXPECT_EQ (processor.getParameters()[39]->getName (100), "Step 32");
}

TEST (ParameterCatalogue, RangeMappingFollowsSkew)
{
    QuorlAudioProcessor processor;
    auto& intensity = parameterAt (processor, 0);
    // The normalised default is 0.32 to the power of 0.7, about 0.4504. The cast is needed because
    // AudioParameterFloat makes its own override of getDefaultValue private.
    EXPECT_NEAR (static_cast<juce::AudioProcessorParameter&> (intensity).getDefaultValue(), 0.4504f, 1.0e-4f);
    // The way back uses the inverse power: 0.5 to the power of 1/0.7 is about 0.3715.
    EXPECT_NEAR (intensity.convertFrom0to1 (0.5f), 0.3715f, 1.0e-4f);

    // A skew of 1 is a straight line: -18 + 0.5 * 30 = -3.
    EXPECT_FLOAT_EQ (parameterAt (processor, 4).convertFrom0to1 (0.5f), -3.0f);
    EXPECT_FLOAT_EQ (parameterAt (processor, 5).convertFrom0to1 (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (parameterAt (processor, 7).convertFrom0to1 (0.0f), 4.0f);
    EXPECT_FLOAT_EQ (parameterAt (processor, 7).convertFrom0to1 (1.0f), 32.0f);

    // Nothing snaps: in-between values survive until block processing reads them.
    quorl::test::setValue (processor, "oversamplingMode", 0.7f);
    EXPECT_NEAR (quorl::test::valueOf (processor, "oversamplingMode"), 0.7f, 1.0e-6f);
}

TEST (ParameterCatalogue, HostTextUsesSevenDecimals)
{
    QuorlAudioProcessor processor;
    EXPECT_EQ (parameterAt (processor, 1).getCurrentValueAsText(), "-0.1200000");
    EXPECT_EQ (parameterAt (processor, 0).getCurrentValueAsText(), "0.3200000");
}

TEST (ParameterCatalogue, FreshTreeHoldsEveryDefault)
{
    QuorlAudioProcessor processor;
    const auto tree = processor.valueTreeState.copyState();
    EXPECT_EQ (tree.getType().toString(), "PARAMETERS");
    ASSERT_EQ (tree.getNumChildren(), 40);

    for (const auto& child : tree)
    {
        EXPECT_EQ (child.getType().toString(), "PARAM");
        const auto id = child["id"].toString();
        auto* parameter = processor.valueTreeState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // The tree holds values in the parameter's own units while getDefaultValue is normalised,
        // so the default is converted back first: for intensity, 0.4504 becomes 0.32 again.
        EXPECT_FLOAT_EQ (static_cast<float> (child["value"]), parameter->convertFrom0to1 (parameter->getDefaultValue())) << id;
    }
}

TEST (ParameterCatalogue, SoundReadsEachValueAsItsKindSays)
{
    struct Case
    {
        const char* id;
        float value, sounds;
    };
    const Case cases[] {
        { "intensity", 0.37f, 0.37f },        // continuous: as it is
        { "incantation", 0.6f, 1.0f },        // on above one half
        { "incantation", 0.5f, 0.0f },
        { "step7", 0.51f, 1.0f },
        { "oversamplingMode", 1.5f, 2.0f },   // a choice: the nearest, halves to even
        { "sequencerLength", 6.5f, 6.0f },    // a count, the same way
        { "sequencerLength", 6.6f, 7.0f },
    };
    // Exact equality is right here, since each expected result is either the input itself or a
    // whole number.
    for (const auto& c : cases)
        EXPECT_EQ (quorl::soundValueOf (c.id, c.value), c.sounds) << c.id << " " << c.value;
}
