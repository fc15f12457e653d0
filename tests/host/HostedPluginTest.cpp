// The built bundle as a DAW sees it once loaded through JUCE's VST3 host: identity, parameters, bus
// layouts, latency, programs and state.

#include "support/BuiltArtefacts.h"

#include <PluginHost.h>
#include <ProgramList.h>

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// ASSERT_NE cannot be used in a function that returns a value, so a failed load is reported here
// with the host's message and the null pointer is passed on for the caller to stop at.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin()
{
    juce::String error;
    auto plugin = quorl::hosting::loadPlugin (quorl::test::builtBundle(), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

class HostedPlugin : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // plug-in without checking it again.
    void SetUp() override { ASSERT_NE (plugin, nullptr); }

    // GoogleTest builds a new fixture for each test, so each starts with an instance of its own at
    // its defaults, and changes made in one test cannot reach another.
    std::unique_ptr<juce::AudioPluginInstance> plugin = loadBuiltPlugin();
};

TEST_F (HostedPlugin, PresentsTheProductIdentity)
{
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (plugin->getName(), "Quorl Ombrel");
    EXPECT_EQ (description.name, "Quorl Ombrel");
    EXPECT_EQ (description.manufacturerName, "Quorl Audio");
    EXPECT_EQ (description.version, "0.1.0");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
}

struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
};

TEST_F (HostedPlugin, PresentsFortyParametersInOrderWithTheirDefaults)
{
    const ExpectedParameter main[] {
        { "Intensity", "0.3200000" },       { "Tone", "-0.1200000" },
        { "Ghost", "0.0000000" },           { "Incantation", "0.0000000" },
        { "Output Trim", "0.0000000" },     { "Oversampling", "1.0000000" },
        { "Sequencer Enable", "0.0000000" }, { "Sequencer Length", "16.0000000" },
    };

    // VST3 asks for a bypass parameter; the plug-in has none, so JUCE's client appends its own last.
    const auto& parameters = plugin->getParameters();
    // Fatal on a mismatch, because the loop and the checks after it index the list up to 40.
    ASSERT_EQ (parameters.size(), 41);
    EXPECT_EQ (plugin->getBypassParameter(), parameters[40]);

    // The table covers indices 0 to 7, and the steps follow from 8 on: index 8 gives "Step 1" and
    // index 39 gives "Step 32". The host's bypass at 40 stays out of the loop.
    for (int index = 0; index < 40; ++index)
    {
        const auto* parameter = parameters[index];
        const auto isStep = index >= 8;
        const auto name = isStep ? "Step " + juce::String (index - 7) : juce::String (main[index].name);
        const auto defaultText = isStep ? juce::String ("0.0000000") : juce::String (main[index].defaultText);

        SCOPED_TRACE ("parameter " + std::to_string (index));
        EXPECT_EQ (parameter->getName (64), name);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), defaultText);
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << "a new instance starts at its defaults";
        EXPECT_EQ (parameter->getLabel(), "") << "no parameter shows a unit";
        EXPECT_TRUE (parameter->isAutomatable());
    }

    // Written out as literals, so an error in the loop's index arithmetic cannot hide a wrong
    // first or last step.
    EXPECT_EQ (parameters[8]->getName (64), "Step 1");
    EXPECT_EQ (parameters[39]->getName (64), "Step 32");
}

TEST_F (HostedPlugin, TakesMonoAndStereoOnly)
{
    using Set = juce::AudioChannelSet;
    // One bus each way, the shape in which every case below is proposed.
    const auto layout = [] (const Set& in, const Set& out)
    {
        juce::AudioProcessor::BusesLayout proposed;
        proposed.inputBuses.add (in);
        proposed.outputBuses.add (out);
        return proposed;
    };

    const struct
    {
        const char* label;
        juce::AudioProcessor::BusesLayout proposed;
        bool accepted;
    } cases[] {
        { "mono in, mono out", layout (Set::mono(), Set::mono()), true },
        { "stereo in, stereo out", layout (Set::stereo(), Set::stereo()), true },
        { "mono in, stereo out", layout (Set::mono(), Set::stereo()), false },
        { "stereo in, mono out", layout (Set::stereo(), Set::mono()), false },
        { "5.1 in, 5.1 out", layout (Set::create5point1(), Set::create5point1()), false },
    };
    // No disabled row: a VST3 host switches a bus off by deactivating it, which a plug-in cannot refuse.

    for (const auto& c : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (c.proposed), c.accepted) << c.label;
}

TEST_F (HostedPlugin, ReportsNoLatencyNoTailAndOneNamedProgram)
{
    // Nothing is changed before this, so the zero latency asserted here is that of the default
    // settings, with Oversampling at 1.
    ASSERT_TRUE (quorl::hosting::preparePlugin (*plugin, 2, sampleRate, blockSize));
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (quorl::hosting::readProgramNames (*plugin), juce::StringArray { "Default" });
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
}

TEST_F (HostedPlugin, StateSavedFromOneInstanceRestoresEveryParameterInAnother)
{
    // A distinct value for every parameter, reaching the plug-in the way a host automates it.
    auto& parameters = plugin->getParameters();
    // Index 0 gives 1/43, about 0.023, and index 39 gives 40/43, about 0.930. No two parameters
    // share a value, so a state that swapped two of them would be noticed, and none sits at either
    // end of the range.
    const auto valueFor = [] (int index) { return static_cast<float> (index + 1) / 43.0f; };
    constexpr int ownParameters = 40; // the host's bypass, appended by JUCE's client, would silence the plug-in
    for (int index = 0; index < ownParameters; ++index)
        parameters[index]->setValueNotifyingHost (valueFor (index));

    // The host passes parameter changes on with the next block, so one has to be processed before
    // saving; otherwise the state could still hold the old values. The block is cleared because a
    // new AudioBuffer's samples are uninitialised.
    ASSERT_TRUE (quorl::hosting::preparePlugin (*plugin, 2, sampleRate, blockSize));
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // The second instance starts at its defaults, so the values can only reach it through the
    // state. The first stays loaded, as its texts are compared below.
    const auto second = loadBuiltPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    const auto& restored = second->getParameters();
    for (int index = 0; index < ownParameters; ++index)
    {
        SCOPED_TRACE ("parameter " + std::to_string (index));
        // The plain fraction is expected back, so a parameter that rounded to whole steps would
        // fail: Sequencer Length, index 7, must return as 8/43, about 0.186. The tolerance leaves
        // room for float rounding on the way through the state.
        EXPECT_NEAR (restored[index]->getValue(), valueFor (index), 1.0e-6f);
        // The texts are compared as well, so both instances must also display the value alike.
        EXPECT_EQ (restored[index]->getText (restored[index]->getValue(), 64),
                   parameters[index]->getText (valueFor (index), 64));
    }
}
} // namespace
