/*
 * Checks what a host learns from the processor without playing any audio: its identity, its single
 * program, the bus layouts it takes, its preset names and its editor's size. Each test builds its
 * own processor and never calls prepareToPlay, so these answers must hold straight after
 * construction.
 */
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;

TEST (ProcessorShell, IdentityAndFixedAnswers)
{
    QuorlAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Quorl Ombrel");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

// An index out of range gives an empty name, and requests to switch or rename the program are
// ignored rather than reported.
TEST (ProcessorShell, OneNamedProgramThatNeverChanges)
{
    QuorlAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (5), "");
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereo)
{
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Equal layouts are not enough: 5.1 and disabled buses match on both sides and are still
    // refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    // One processor serves all cases, because the check only asks about a layout and does not
    // apply it.
    QuorlAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // Only the main buses count.
    juce::AudioProcessor::BusesLayout withSidechain;
    withSidechain.inputBuses.add (Set::stereo());
    withSidechain.inputBuses.add (Set::mono());
    withSidechain.outputBuses.add (Set::stereo());
    // Asks isBusesLayoutSupported directly, since checkBusesLayoutSupported first compares the
    // number of buses with the processor's own and would refuse the extra input before the rule
    // under test is reached.
    EXPECT_TRUE (processor.isBusesLayoutSupported (withSidechain));
}

TEST (ProcessorShell, FactoryPresetNamesInTableOrder)
{
    QuorlAudioProcessor processor;
    const juce::StringArray expected { "Gentle Ember", "Mix Ombrel", "Tape Kiss", "Spell Fire",
                                       "Ethereal Glow", "Deep Cauldron", "Quorl's Breath", "Poltergeist" };
    // The comparison is sensitive to order and case, so reordering the presets fails it as well as
    // renaming one.
    EXPECT_EQ (processor.factoryPresetNames, expected);
}

TEST (ProcessorShell, CreatesAnEditorOfTheFixedSize)
{
    QuorlAudioProcessor processor;
    // The caller owns the new editor. Declared after the processor, it is destroyed first, as JUCE
    // requires of an editor that refers to its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1080);
    EXPECT_EQ (editor->getHeight(), 640);
}
