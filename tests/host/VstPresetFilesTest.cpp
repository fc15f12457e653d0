// The factory presets as .vstpreset files: the VST3 SDK's layout, loaded by the SDK's own preset
// loader into the built bundle, and holding exactly the component state the plug-in itself writes.

#include "support/BuiltArtefacts.h"
#include "support/BuiltFormats.h"
#include "support/HostedParameters.h"
#include "support/Vst3Presets.h"

#include <FactoryPresetNames.h>
#include <dsp/SaturationEngine.h>
#include <PluginHost.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace quorl::test;

// An unreadable file comes back as an empty block rather than an error, so both callers assert on
// what parseVstPreset makes of the bytes.
juce::MemoryBlock presetFile (const juce::String& name)
{
    juce::MemoryBlock bytes;
    builtVst3Presets().getChildFile (name + ".vstpreset").loadFileAsData (bytes);
    return bytes;
}

TEST (VstPresetFiles, OneFilePerFactoryPresetNamedAfterIt)
{
    juce::StringArray expected, found;
    for (const auto& preset : quorl::plugins::ombrel::SaturationEngine::getFactoryPresets())
        expected.add (juce::String (preset.name) + ".vstpreset");
    // The wildcard takes in files of every extension, so a stray file beside the presets fails the
    // comparison as surely as a missing one.
    for (const auto& entry : juce::RangedDirectoryIterator (builtVst3Presets(), false, "*"))
        found.add (entry.getFile().getFileName());

    // Directory order is not guaranteed and StringArray compares element by element, so both lists
    // are sorted the same way first.
    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected);
}

// The test parameter is an index into getFactoryPresets(), not a preset.
class VstPresetFile : public ::testing::TestWithParam<int>
{
protected:
    // Refers to the element in place, so the presets must outlive the fixture.
    const quorl::render::FactoryPreset& preset = quorl::plugins::ombrel::SaturationEngine::getFactoryPresets()[static_cast<size_t> (GetParam())];
};

TEST_P (VstPresetFile, LoadsIntoTheBundleWithThePresetsSoundOverTheDefaults)
{
    const auto bytes = presetFile (preset.name);
    const auto parsed = parseVstPreset (bytes);
    ASSERT_TRUE (parsed.has_value()) << "not in the .vstpreset layout";
    EXPECT_TRUE (parsed->classId.containsOnly ("0123456789ABCDEF")) << parsed->classId;

    juce::String error;
    const auto plugin = quorl::hosting::loadPlugin (builtBundle(), 48000.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    // The SDK's loader refuses a file whose class ID is not the component's.
    ASSERT_TRUE (loadVstPreset (*plugin, bytes));

    // Every expected value becomes a float in the parameter's plain units: the switch as 1 or 0,
    // the oversampling mode as its number.
    const std::pair<const char*, float> sound[] {
        { "Intensity", preset.settings.intensity },     { "Tone", preset.settings.tone },
        { "Ghost", preset.settings.ghost },             { "Incantation", preset.settings.incantation ? 1.0f : 0.0f },
        { "Output Trim", preset.settings.outputTrimDb }, { "Oversampling", static_cast<float> (preset.oversamplingMode) },
    };
    juce::StringArray soundNames;
    for (const auto& [name, value] : sound)
    {
        EXPECT_NEAR (plainValue (*findParameter (*plugin, name)), value, 1.0e-6f) << name;
        soundNames.add (name);
    }

    // A new instance starts at its defaults, so a difference here means the file itself carried a
    // value outside the six above. Normalised values are compared exactly, with no unit conversion
    // in between.
    for (auto* parameter : plugin->getParameters())
    {
        if (! soundNames.contains (parameter->getName (64)))
        {
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64) << " keeps its default";
        }
    }
}

TEST_P (VstPresetFile, HoldsExactlyTheComponentStateThePluginWrites)
{
    const auto ours = parseVstPreset (presetFile (preset.name));
    ASSERT_TRUE (ours.has_value());

    juce::String error;
    const auto plugin = quorl::hosting::loadPlugin (builtBundle(), 48000.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    // Loading has to come before saving: the state saved below is then the plug-in's own writing
    // of this preset, not of its defaults.
    ASSERT_TRUE (loadVstPreset (*plugin, presetFile (preset.name)));

    const auto theirs = parseVstPreset (saveVstPreset (*plugin));
    ASSERT_TRUE (theirs.has_value());
    EXPECT_EQ (ours->classId, theirs->classId);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes instead of the raw
    // blocks.
    EXPECT_TRUE (ours->componentState == theirs->componentState)
        << ours->componentState.getSize() << " bytes in the file, " << theirs->componentState.getSize() << " from the plug-in";
}

// The range's end is exclusive, giving indices 0 to 7; it must follow the number of factory
// presets.
INSTANTIATE_TEST_SUITE_P (FactoryPresets, VstPresetFile, ::testing::Range (0, 8),
                          [] (const auto& index)
                          {
                              // GoogleTest names allow no spaces and must be unique, so "Tape
                              // Kiss" becomes "TapeKiss"; presets differing only in digits or
                              // punctuation would clash.
                              return juce::String (quorl::plugins::ombrel::SaturationEngine::getFactoryPresets()[static_cast<size_t> (index.param)].name)
                                  .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                  .toStdString();
                          });
} // namespace
