// The built LV2 bundle as an LV2 host sees it, loaded through JUCE's LV2 host: the same parameters
// as the VST3, the same samples out of both formats, its state, and its factory presets.

#include "support/AudioFixtures.h"
#include "support/BuiltArtefacts.h"
#include "support/BuiltFormats.h"
#include "support/HostedParameters.h"
#include "support/Lv2Loading.h"
#include "support/Vst3Presets.h"

#include <BlockRenderer.h>
#include <FactoryPresetNames.h>
#include <dsp/SaturationEngine.h>
#include <PluginHost.h>

#include <gtest/gtest.h>

namespace
{
using namespace quorl::test;

// Loads the built LV2 bundle, with the VST3 beside it where the two are compared, and holds both
// to one set of parameters, presets and samples. Tests that change anything follow one order:
// load, prepare, set values, run audio through play, and only then read back. The catalogue names
// drive both the declaration and the state test. The parameterised parity cases set up one
// instance of each format alike and demand identical output.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// ASSERT_NE needs a void function, so a failed load is recorded here as a non-fatal failure and
// null is returned. Each caller has to check the pointer before it goes on.
std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    juce::String error;
    auto plugin = loadLv2Plugin (builtLv2Bundle(), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::String error;
    auto plugin = quorl::hosting::loadPlugin (builtBundle(), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

/** The 40 names the parameter catalogue gives, in its order. */
juce::StringArray catalogueNames()
{
    juce::StringArray names { "Intensity", "Tone", "Ghost", "Incantation", "Output Trim", "Oversampling",
                              "Sequencer Enable", "Sequencer Length" };
    // Step names count from 1. The 8 fixed names and 32 steps make 40, with "Step 1" at index 8
    // and "Step 32" at index 39.
    for (int step = 1; step <= 32; ++step)
        names.add ("Step " + juce::String (step));
    return names;
}

/** Plays a buffer through, so the host hears of what the plug-in did in the meantime (an LV2 plug-in
    reports parameter changes in its next run). */
juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
{
    // renderThrough needs somewhere to put its timings; nothing here reads them.
    quorl::hosting::RenderTimings timings;
    return quorl::hosting::renderThrough (plugin, input, { sampleRate, 120.0, blockSize }, timings);
}

/** The number a parameter shows at a normalised position, in its own units. */
TEST (Lv2Plugin, DeclaresTheCatalogueParametersWithTheVst3sRangesAndDefaults)
{
    const auto lv2 = loadLv2();
    const auto vst3 = loadVst3();
    ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);

    // The first loop catches LV2 parameters that the catalogue lacks, the second catches catalogue
    // names that either format lacks.
    const auto names = catalogueNames();
    // JUCE's LV2 host adds a bypass parameter of its own for the plug-in's "enabled" port.
    for (const auto& name : parameterNames (*lv2))
        EXPECT_TRUE (names.contains (name) || lv2->getBypassParameter() == findParameter (*lv2, name)) << name;

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.toStdString());
        auto* inLv2 = findParameter (*lv2, name);
        auto* inVst3 = findParameter (*vst3, name);
        ASSERT_NE (inLv2, nullptr);
        ASSERT_NE (inVst3, nullptr);

        // Normalised 0 and 1 are the two ends of a range, so equal numbers there mean equal ranges
        // in the parameter's own units. Each default is converted by its own format before the two
        // are compared.
        EXPECT_FLOAT_EQ (numberAt (*inLv2, 0.0f), numberAt (*inVst3, 0.0f)) << "minimum";
        EXPECT_FLOAT_EQ (numberAt (*inLv2, 1.0f), numberAt (*inVst3, 1.0f)) << "maximum";
        EXPECT_FLOAT_EQ (numberAt (*inLv2, inLv2->getDefaultValue()), numberAt (*inVst3, inVst3->getDefaultValue()))
            << "default";
        EXPECT_FLOAT_EQ (plainValue (*inLv2), plainValue (*inVst3)) << "a new instance starts at its default";
    }

    // Fixed numbers anchor the comparison above, which would also pass if both formats were wrong
    // in the same way.
    EXPECT_FLOAT_EQ (plainValue (*findParameter (*lv2, "Intensity")), 0.32f);
    EXPECT_FLOAT_EQ (numberAt (*findParameter (*lv2, "Output Trim"), 0.0f), -18.0f);
}

TEST (Lv2Plugin, RunsStereoAndDeclaresItsEditor)
{
    const auto lv2 = loadLv2();
    ASSERT_NE (lv2, nullptr);

    // An LV2 plug-in has fixed ports; JUCE's client declares the default layout, stereo in and out.
    EXPECT_EQ (lv2->getTotalNumInputChannels(), 2);
    EXPECT_EQ (lv2->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (lv2->checkBusesLayoutSupported (quorl::hosting::layoutForChannels (juce::AudioChannelSet::stereo())));
    EXPECT_EQ (lv2->getLatencySamples(), 0);
    EXPECT_TRUE (lv2->hasEditor());
}

TEST (Lv2Plugin, StateSavedFromOneInstanceRestoresEveryParameterInAnother)
{
    const auto first = loadLv2();
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (quorl::hosting::preparePlugin (*first, 2, sampleRate, blockSize));

    const auto names = catalogueNames();
    // Gives each of the 40 parameters a position of its own, strictly between 0 and 1: index 0
    // gets 1/43, about 0.023, and index 39 gets 40/43, about 0.930. Neighbours lie about 0.023
    // apart, so two values swapped on restore cannot pass the 1.0e-5 tolerance below.
    const auto positionFor = [] (int index) { return static_cast<float> (index + 1) / 43.0f; };
    for (int index = 0; index < names.size(); ++index)
        findParameter (*first, names[index])->setValueNotifyingHost (positionFor (index));
    // LV2 control values reach a plug-in when it runs, so one silent block has to pass before the
    // state is read.
    play (*first, makeConstant (2, blockSize, 0.0f));

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // A fresh instance starts at its defaults, so the positions checked below have to come from
    // the saved block. Intensity, for one, starts at 0.32 and must end at 1/43.
    const auto second = loadLv2();
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (quorl::hosting::preparePlugin (*second, 2, sampleRate, blockSize));
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    play (*second, makeConstant (2, blockSize, 0.0f));

    for (int index = 0; index < names.size(); ++index)
        EXPECT_NEAR (findParameter (*second, names[index])->getValue(), positionFor (index), 1.0e-5f) << names[index];
}

/** The six sound values of a factory preset, read back from a hosted instance. */
void expectPresetSound (juce::AudioProcessor& plugin, const quorl::render::FactoryPreset& preset)
{
    // Values are in each parameter's own units, not normalised: the switch becomes 0 or 1, and the
    // oversampling mode is compared as a number.
    const std::pair<const char*, float> expected[] {
        { "Intensity", preset.settings.intensity },     { "Tone", preset.settings.tone },
        { "Ghost", preset.settings.ghost },             { "Incantation", preset.settings.incantation ? 1.0f : 0.0f },
        { "Output Trim", preset.settings.outputTrimDb }, { "Oversampling", static_cast<float> (preset.oversamplingMode) },
    };
    for (const auto& [name, value] : expected)
        EXPECT_NEAR (plainValue (*findParameter (plugin, name)), value, 1.0e-5f) << preset.name << ": " << name;
}

TEST (Lv2Plugin, OffersEachFactoryPresetByNameWithItsSound)
{
    const auto lv2 = loadLv2();
    ASSERT_NE (lv2, nullptr);
    ASSERT_TRUE (quorl::hosting::preparePlugin (*lv2, 2, sampleRate, blockSize));

    // Keeps the host's order, because the position in this list is the program number passed to
    // setCurrentProgram below.
    juce::StringArray programs;
    for (int index = 0; index < lv2->getNumPrograms(); ++index)
        programs.add (lv2->getProgramName (index));

    // Only the factory presets: no "Default" that restores nothing.
    juce::StringArray factoryNames;
    for (const auto& preset : quorl::plugins::ombrel::SaturationEngine::getFactoryPresets())
        factoryNames.add (preset.name);
    // Sorting a copy makes the comparison independent of order while a missing, extra or repeated
    // name still fails it. The unsorted list is still needed for its indices.
    auto offered = programs;
    offered.sort (false);
    factoryNames.sort (false);
    EXPECT_EQ (offered, factoryNames);

    for (const auto& preset : quorl::plugins::ombrel::SaturationEngine::getFactoryPresets())
    {
        const auto index = programs.indexOf (preset.name);
        ASSERT_GE (index, 0) << preset.name << " is not among " << programs.joinIntoString (", ");
        // The presets go one after another into the same instance, so a value that a preset failed
        // to set would still hold what the previous one left.
        lv2->setCurrentProgram (index);
        play (*lv2, makeConstant (2, blockSize, 0.0f));
        expectPresetSound (*lv2, preset);
    }
}

// One setup for both formats. The preset goes on first and the pattern, one character for each
// step, on top of it.
struct ParityCase
{
    const char* preset; // empty: the defaults
    const char* pattern; // empty: sequencer off

    // GoogleTest calls this to describe a failing case; without it the message would show the raw
    // bytes of two pointers.
    friend void PrintTo (const ParityCase& c, std::ostream* os) { *os << '"' << c.preset << "\" " << c.pattern; }
};

class FormatParity : public ::testing::TestWithParam<ParityCase>
{
};

/** Applies a preset the way each format's users do: an LV2 preset from the bundle, a .vstpreset file. */
void applyPreset (juce::AudioPluginInstance& lv2, juce::AudioPluginInstance& vst3, const juce::String& name)
{
    // A name that matches no program changes nothing here. The preset check at the end of the
    // parity test is what shows it.
    for (int index = 0; index < lv2.getNumPrograms(); ++index)
        if (lv2.getProgramName (index) == name)
            lv2.setCurrentProgram (index);

    const auto file = builtVst3Presets().getChildFile (name + ".vstpreset");
    juce::MemoryBlock bytes;
    // A failed ASSERT leaves only this helper; the calling test carries on and reports what
    // follows from it.
    ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    ASSERT_TRUE (loadVstPreset (vst3, bytes));
}

// The pattern's length becomes the sequencer length and character 0 goes to "Step 1". For
// "1011001110100110" the length is 16, Step 1 is on, Step 2 is off, and Steps 17 to 32 keep what
// they had.
void applyPattern (juce::AudioPluginInstance& plugin, const juce::String& pattern)
{
    setFromText (*findParameter (plugin, "Sequencer Enable"), "1");
    setFromText (*findParameter (plugin, "Sequencer Length"), juce::String (pattern.length()));
    for (int step = 0; step < pattern.length(); ++step)
        setFromText (*findParameter (plugin, "Step " + juce::String (step + 1)), pattern.substring (step, step + 1));
}

TEST_P (FormatParity, Lv2AndVst3GiveBitIdenticalOutput)
{
    const auto [preset, pattern] = GetParam();
    const auto lv2 = loadLv2();
    const auto vst3 = loadVst3();
    ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);
    ASSERT_TRUE (quorl::hosting::preparePlugin (*lv2, 2, sampleRate, blockSize));
    ASSERT_TRUE (quorl::hosting::preparePlugin (*vst3, 2, sampleRate, blockSize));

    if (juce::String (preset).isNotEmpty())
        applyPreset (*lv2, *vst3, preset);
    // Comes after the preset, so the pattern's sequencer values are the ones that stand.
    if (juce::String (pattern).isNotEmpty())
        for (auto* plugin : { lv2.get(), vst3.get() })
            applyPattern (*plugin, pattern);

    // Half a second of audio. At 256 frames a block, 24,000 frames make 93 whole blocks with 192
    // frames left over.
    const auto input = makeSine (2, 24000, sampleRate, 310.0, 0.6f);
    const auto fromLv2 = play (*lv2, input);
    const auto fromVst3 = play (*vst3, input);

    // No tolerance: a single sample that differs in its last bit fails the test.
    EXPECT_EQ (maxAbsDifference (fromLv2, fromVst3), 0.0f);
    // Two silent outputs would also be identical, so the render has to carry real signal.
    EXPECT_GT (fromLv2.getMagnitude (0, fromLv2.getNumSamples()), 0.05f);
    // Shows that the preset took effect: two instances both left at their defaults would match
    // each other as well.
    if (const auto* row = quorl::render::findFactoryPreset (preset))
        expectPresetSound (*lv2, *row);
}

INSTANTIATE_TEST_SUITE_P (Settings, FormatParity,
                          ::testing::Values (ParityCase { "", "" }, ParityCase { "Gentle Ember", "" },
                                             ParityCase { "Spell Fire", "" }, ParityCase { "Deep Cauldron", "" },
                                             ParityCase { "Poltergeist", "" },
                                             ParityCase { "Mix Ombrel", "1011001110100110" }),
                          [] (const auto& parity)
                          {
                              // GoogleTest accepts only letters, digits and underscores in a case
                              // name, and each name must be unique. "Mix Ombrel" with its pattern
                              // becomes "MixOmbrelWithPattern"; a second patterned case on the
                              // same preset would clash with it.
                              const auto name = juce::String (parity.param.preset).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
                              return (name.isEmpty() ? juce::String ("Defaults") : name).toStdString()
                                     + (juce::String (parity.param.pattern).isEmpty() ? "" : "WithPattern");
                          });
} // namespace
