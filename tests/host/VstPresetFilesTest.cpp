// The factory presets as .vstpreset files: the VST3 SDK's layout, loaded by the SDK's own preset
// loader into the built bundle, and holding exactly the component state the plug-in itself writes.

#include "support/BuiltArtefacts.h"
#include "support/BuiltFormats.h"
#include "support/HostedParameters.h"
#include "support/Vst3Presets.h"

#include <FactoryPresetTable.h>
#include <PluginHost.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace quorl::test;

/** The chunks of a .vstpreset file as the SDK's layout describes them. */
struct VstPreset
{
    juce::String classId;
    juce::MemoryBlock componentState;
};

std::optional<VstPreset> parseVstPreset (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    const auto readId = [&in]
    {
        char id[4] {};
        in.read (id, 4);
        return juce::String (id, 4);
    };

    if (readId() != "VST3" || in.readInt() != 1)
        return std::nullopt;

    char classId[32] {};
    in.read (classId, 32);
    const auto listOffset = in.readInt64();
    if (listOffset <= 48 || ! in.setPosition (listOffset) || readId() != "List")
        return std::nullopt;

    std::optional<VstPreset> preset;
    for (auto entries = in.readInt(); entries > 0; --entries)
    {
        const auto id = readId();
        const auto offset = in.readInt64();
        const auto size = in.readInt64();
        if (id == "Comp" && offset >= 48 && size > 0 && offset + size <= listOffset)
            preset = VstPreset { juce::String (classId, 32), juce::MemoryBlock (bytes.begin() + offset, static_cast<size_t> (size)) };
    }

    return preset;
}

juce::MemoryBlock presetFile (const juce::String& name)
{
    juce::MemoryBlock bytes;
    builtVst3Presets().getChildFile (name + ".vstpreset").loadFileAsData (bytes);
    return bytes;
}

TEST (VstPresetFiles, OneFilePerFactoryPresetNamedAfterIt)
{
    juce::StringArray expected, found;
    for (const auto& preset : quorl::render::factoryPresets())
        expected.add (juce::String (preset.name) + ".vstpreset");
    for (const auto& entry : juce::RangedDirectoryIterator (builtVst3Presets(), false, "*"))
        found.add (entry.getFile().getFileName());

    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected);
}

class VstPresetFile : public ::testing::TestWithParam<int>
{
protected:
    const quorl::render::FactoryPresetRow& preset = quorl::render::factoryPresets()[static_cast<size_t> (GetParam())];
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

    const std::pair<const char*, float> sound[] {
        { "Intensity", preset.intensity },   { "Tone", preset.tone },
        { "Ghost", preset.ghost },           { "Incantation", preset.incantation },
        { "Output Trim", preset.outputTrim }, { "Oversampling", preset.oversamplingMode },
    };
    juce::StringArray soundNames;
    for (const auto& [name, value] : sound)
    {
        EXPECT_NEAR (plainValue (*findParameter (*plugin, name)), value, 1.0e-6f) << name;
        soundNames.add (name);
    }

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
    ASSERT_TRUE (loadVstPreset (*plugin, presetFile (preset.name)));

    const auto theirs = parseVstPreset (saveVstPreset (*plugin));
    ASSERT_TRUE (theirs.has_value());
    EXPECT_EQ (ours->classId, theirs->classId);
    EXPECT_TRUE (ours->componentState == theirs->componentState)
        << ours->componentState.getSize() << " bytes in the file, " << theirs->componentState.getSize() << " from the plug-in";
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, VstPresetFile, ::testing::Range (0, 8),
                          [] (const auto& index)
                          {
                              return juce::String (quorl::render::factoryPresets()[static_cast<size_t> (index.param)].name)
                                  .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                  .toStdString();
                          });
} // namespace
