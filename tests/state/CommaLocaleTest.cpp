// Hosts run in the user's locale: under a German one the C library reads "0.73" as 0. Stored
// numbers must read the same there as anywhere: these fail as soon as any reader on the state or
// preset path parses through the C library (strtod, streams), ours or the framework's.

#include "support/CommaDecimalLocale.h"
#include "support/ProcessorHelpers.h"
#include "support/ScopedHome.h"

#include <gtest/gtest.h>

using namespace quorl::test;

namespace
{
const juce::String storedParameters { "<PARAMETERS>"
                                      "<PARAM id=\"intensity\" value=\"0.7300000190734863\"/>"
                                      "<PARAM id=\"tone\" value=\"-0.25\"/>"
                                      "<PARAM id=\"outputTrim\" value=\"-6.5\"/>"
                                      "<PARAM id=\"ghost\" value=\"1.25e-1\"/>"
                                      "</PARAMETERS>" };

void expectStoredValues (QuorlAudioProcessor& processor)
{
    EXPECT_FLOAT_EQ (valueOf (processor, "intensity"), 0.73f);
    EXPECT_FLOAT_EQ (valueOf (processor, "tone"), -0.25f);
    EXPECT_FLOAT_EQ (valueOf (processor, "outputTrim"), -6.5f);
    EXPECT_FLOAT_EQ (valueOf (processor, "ghost"), 0.125f);
}
} // namespace

TEST (CommaDecimalLocale, StateBlocksReadAndRoundTrip)
{
    const CommaDecimalLocale locale;
    ASSERT_TRUE (locale.active()) << CommaDecimalLocale::name << " is missing: scripts/bootstrap.sh makes it";

    QuorlAudioProcessor processor;
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (storedParameters), block);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    expectStoredValues (processor);

    setValue (processor, "sequencerLength", 13.0f);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    QuorlAudioProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (allValues (restored), allValues (processor));
}

TEST (CommaDecimalLocale, PresetFilesReadAndRoundTrip)
{
    const ScopedHome home;
    const CommaDecimalLocale locale;
    ASSERT_TRUE (locale.active()) << CommaDecimalLocale::name << " is missing: scripts/bootstrap.sh makes it";

    QuorlAudioProcessor processor;
    auto& manager = *processor.presetManager;
    ASSERT_TRUE (manager.getPresetFile ("By Hand").replaceWithText (storedParameters));
    ASSERT_TRUE (manager.loadPreset ("By Hand").wasOk());
    expectStoredValues (processor);

    setValue (processor, "outputTrim", -1.5f);
    ASSERT_TRUE (manager.savePreset ("Saved").wasOk());
    QuorlAudioProcessor other;
    ASSERT_TRUE (other.presetManager->loadPreset ("Saved").wasOk());
    EXPECT_EQ (allValues (other), allValues (processor));
}
