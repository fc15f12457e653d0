// The LV2 bundle in hosts built on Debian's own lilv rather than the framework's: lv2info lists its
// ports and presets, and a bare lilv host renders through it exactly what ombrel-render renders
// through the VST3 with the same preset. No JUCE in this program: Debian's lilv and the framework's
// copy would clash in one binary.

#include "FloatWav.h"
#include "LilvRender.h"
#include "Spawn.h"

#include <gtest/gtest.h>

#include <lv2/time/time.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <fstream>
#include <iterator>

namespace
{
using namespace quorl::test;
namespace fs = std::filesystem;

constexpr auto pluginUri = "urn:quorl-audio:ombrel";

class DebianLv2Host : public ::testing::Test
{
protected:
    void TearDown() override { fs::remove_all (scratch); }

public:
    std::string path (const std::string& name) const { return (scratch / name).string(); }

    fs::path scratch = [] {
        auto folder = fs::temp_directory_path() / ("quorl-lilv-" + std::to_string (::testing::UnitTest::GetInstance()->random_seed())
                                                   + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories (folder);
        return folder;
    }();
};

std::string readText (const std::string& file)
{
    std::ifstream in (file);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

TEST_F (DebianLv2Host, Lv2infoListsTheClassTheStereoPortsAndTheFactoryPresets)
{
    // With the LV2 vocabulary bundles Debian's lv2-dev installs (/usr/lib/lv2), where lilv finds the class names.
    const auto lv2Path = "LV2_PATH=" + fs::path (QUORL_LV2_BUNDLE_PATH).parent_path().string() + ":/usr/lib/lv2";
    ASSERT_EQ (runToCompletion ({ "lv2info", pluginUri }, { lv2Path }, path ("info.txt")), 0);
    const auto info = readText (path ("info.txt"));

    for (const auto* expected : { "Name:              Quorl Ombrel", "Class:             Distortion Plugin", "Audio In 1", "Audio In 2", "Audio Out 1", "Audio Out 2",
                                  "http://lv2plug.in/ns/ext/state#interface", "Gentle Ember", "Mix Ombrel", "Tape Kiss",
                                  "Spell Fire", "Ethereal Glow", "Deep Cauldron", "Quorl's Breath", "Poltergeist" })
        EXPECT_NE (info.find (expected), std::string::npos) << expected << " missing from:\n" << info;
    EXPECT_EQ (info.find ("Audio In 3"), std::string::npos) << "stereo only";
    // No website or e-mail: the author lines must not point at the bundle's own files.
    EXPECT_EQ (info.find ("Author Email"), std::string::npos) << info;
    EXPECT_EQ (info.find ("Author Homepage"), std::string::npos) << info;
}

TEST_F (DebianLv2Host, RendersWhatOmbrelRenderRendersThroughTheVst3)
{
    FloatWav sine { 2, 48000, {} };
    for (int n = 0; n < 24000; ++n)
        for (int channel = 0; channel < 2; ++channel)
            sine.samples.push_back (0.6f * static_cast<float> (std::sin (2.0 * M_PI * 310.0 * n / 48000.0 + 0.5 * M_PI * channel)));
    ASSERT_TRUE (writeFloatWav (path ("sine.wav"), sine));

    for (const std::string preset : { "Tape Kiss", "Poltergeist" })
    {
        SCOPED_TRACE (preset);
        // The same block size on both sides, so the plug-in sees the very same calls: no tolerance.
        ASSERT_EQ (runToCompletion ({ QUORL_RENDER_TOOL, "--bundle", QUORL_BUNDLE_PATH, "--preset", preset, "--block", "512",
                                      "--float", path ("sine.wav"), "-o", path ("vst3.wav") },
                                    {}, path ("render.txt")),
                   0);
        const auto fromVst3 = readFloatWav (path ("vst3.wav"));

        std::string error;
        const auto fromLilv = renderWithLilv (QUORL_LV2_BUNDLE_PATH, pluginUri, preset, sine, 512, error);
        ASSERT_TRUE (error.empty()) << error;

        ASSERT_EQ (fromLilv.samples.size(), fromVst3.samples.size());
        auto largest = 0.0f, loudest = 0.0f;
        for (size_t i = 0; i < fromLilv.samples.size(); ++i)
        {
            largest = std::max (largest, std::abs (fromLilv.samples[i] - fromVst3.samples[i]));
            loudest = std::max (loudest, std::abs (fromLilv.samples[i]));
        }
        EXPECT_EQ (largest, 0.0f);
        EXPECT_GT (loudest, 0.05f);
    }
}

// Hosts show the plug-in's version from its minor and micro version, as LV2 numbers releases.
TEST_F (DebianLv2Host, DeclaresTheProjectsVersion)
{
    EXPECT_EQ (declaredVersion (QUORL_LV2_BUNDLE_PATH, pluginUri), "1.0 " QUORL_PROJECT_VERSION);
}

// A host such as Ardour shows what the plug-in reports: every value, from the first block on and
// after a preset is restored, not only the ones that changed.
TEST_F (DebianLv2Host, ReportsEveryParameterValueAfterAPresetIsRestored)
{
    const FloatWav silence { 2, 48000, std::vector<float> (2 * 1024, 0.0f) };
    std::string error;
    Reports reports;
    renderWithLilv (QUORL_LV2_BUNDLE_PATH, pluginUri, "Tape Kiss", silence, 512, error, &reports);
    const auto& reported = reports.values;
    ASSERT_TRUE (error.empty()) << error;

    const std::string property = std::string (pluginUri) + ":";
    EXPECT_EQ (reported.size(), 40u);
    const std::pair<const char*, float> expected[] {
        { "intensity", 0.58f }, { "tone", -0.05f }, { "ghost", 0.28f }, { "incantation", 1.0f }, { "outputTrim", -2.0f },
        { "oversamplingMode", 1.0f }, { "sequencerEnabled", 0.0f }, { "sequencerLength", 16.0f }, { "step0", 0.0f },
        { "step31", 0.0f },
    };
    for (const auto& [id, value] : expected)
    {
        const auto found = reported.find (property + id);
        ASSERT_NE (found, reported.end()) << id << " was never reported";
        EXPECT_NEAR (found->second, value, 1.0e-5f) << id;
    }
}
/** A time:Position with only the given numbers, each in the type a host may send it in. */
HostMessage positionWith (int frame, std::vector<std::pair<const char*, double>> doubles, std::vector<std::pair<const char*, std::int64_t>> longs)
{
    return HostMessage::custom (frame, [doubles, longs] (LV2_Atom_Forge& forge, const std::function<LV2_URID (const char*)>& map)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, map (LV2_TIME__Position));
        for (const auto& [key, value] : longs)
        {
            lv2_atom_forge_key (&forge, map (key));
            lv2_atom_forge_long (&forge, value);
        }
        for (const auto& [key, value] : doubles)
        {
            lv2_atom_forge_key (&forge, map (key));
            lv2_atom_forge_double (&forge, value);
        }
        lv2_atom_forge_pop (&forge, &object);
    });
}

using Pattern = std::vector<std::pair<std::string, float>>;

/** Sine through the VST3 with this pattern at 120 BPM from the first bar, as ombrel-render plays it
    with "Spell Fire", and the patch:Set messages that give the LV2 the same pattern. */
struct PatternRun
{
    FloatWav sine { 2, 48000, {} }, fromVst3;
    std::vector<HostMessage> settings;
    std::string error;

    PatternRun (const DebianLv2Host& test, const Pattern& pattern, int seconds)
    {
        for (int n = 0; n < seconds * 48000; ++n)
            for (int channel = 0; channel < 2; ++channel)
                sine.samples.push_back (0.5f * static_cast<float> (std::sin (2.0 * M_PI * 220.0 * n / 48000.0 + 0.5 * M_PI * channel)));
        if (! writeFloatWav (test.path ("sine.wav"), sine))
        {
            error = "cannot write the input";
            return;
        }
        std::vector<std::string> command { QUORL_RENDER_TOOL, "--bundle", QUORL_BUNDLE_PATH, "--preset", "Spell Fire", "--block", "512",
                                           "--tempo", "120", "--float", test.path ("sine.wav"), "-o", test.path ("vst3.wav") };
        for (const auto& [id, value] : pattern)
        {
            command.insert (command.end(), { "--set", id + "=" + std::to_string (value) });
            settings.push_back (HostMessage::setting (0, id, value));
        }
        if (runToCompletion (command, {}, test.path ("render.txt")) != 0)
            error = readText (test.path ("render.txt"));
        fromVst3 = readFloatWav (test.path ("vst3.wav"));
    }

    /** How many samples the LV2 renders otherwise than the VST3, with these transport reports. */
    size_t differingThroughLv2 (const std::vector<HostMessage>& positions, std::string& why) const
    {
        auto messages = settings;
        messages.insert (messages.end(), positions.begin(), positions.end());
        const auto fromLilv = renderWithLilv (QUORL_LV2_BUNDLE_PATH, pluginUri, "Spell Fire", sine, 512, why, nullptr, messages);
        if (fromLilv.samples.size() != fromVst3.samples.size())
            return std::max (fromLilv.samples.size(), fromVst3.samples.size());
        size_t differing = 0;
        for (size_t i = 0; i < fromLilv.samples.size(); ++i)
            differing += fromLilv.samples[i] != fromVst3.samples[i] ? 1 : 0;
        return differing;
    }
};

// Hosts report their transport only when it changes, each in its own words: the bar and the beat
// in it (Ardour, jalv with JACK's bar and beat), the running beat alone, both at odds, or only the
// frame and the speed (jalv when JACK has no bar and beat). The sequencer must still gate on the
// very samples the VST3 gates on, rolling from the first bar at 120 BPM.
TEST_F (DebianLv2Host, SequencerFollowsATransportReportedOnlyWhenItChangesAsTheVst3Does)
{
    const PatternRun run (*this, { { "sequencerEnabled", 1.0f }, { "sequencerLength", 16.0f }, { "step0", 1.0f },
                                   { "step3", 1.0f }, { "step5", 1.0f }, { "step6", 1.0f }, { "step12", 1.0f } }, 3);
    ASSERT_TRUE (run.error.empty()) << run.error;

    const std::pair<const char*, std::vector<HostMessage>> reports[] {
        { "the bar and the beat in it, once", { HostMessage::rolling (0, 0, 0.0, 120.0) } },
        { "the running beat alone", { positionWith (0, { { LV2_TIME__beat, 0.0 }, { LV2_TIME__speed, 1.0 }, { LV2_TIME__beatsPerMinute, 120.0 } }, {}) } },
        { "the bar and the running beat at odds",
          { positionWith (0, { { LV2_TIME__barBeat, 0.0 }, { LV2_TIME__beat, 7.0 }, { LV2_TIME__speed, 1.0 }, { LV2_TIME__beatsPerMinute, 120.0 } },
                          { { LV2_TIME__bar, 0 } }) } },
        { "only the frame and the speed, twice",
          { positionWith (0, { { LV2_TIME__speed, 1.0 } }, { { LV2_TIME__frame, 0 } }),
            positionWith (48000 + 100, { { LV2_TIME__speed, 1.0 } }, { { LV2_TIME__frame, 48000 + 100 } }) } },
        { "the tempo again without a position, mid-block",
          { HostMessage::rolling (0, 0, 0.0, 120.0), positionWith (30000 + 77, { { LV2_TIME__beatsPerMinute, 120.0 } }, {}) } },
    };
    for (const auto& [what, positions] : reports)
    {
        SCOPED_TRACE (what);
        std::string error;
        EXPECT_EQ (run.differingThroughLv2 (positions, error), 0u) << "of " << run.sine.samples.size() << " samples";
        ASSERT_TRUE (error.empty()) << error;
    }
}

/** What Qtractor sends while it plays from the first bar at 120 BPM in 4/4 with 512-frame blocks:
    a time:Position at the start of each block in which a new beat began, holding the block's frame
    (a long), the speed (a float), the bar counted from 0 (a long), the beat in the bar counted from 1
    (a whole double), the beat where the bar starts as barBeat (a float), and the metre and tempo. */
std::vector<HostMessage> qtractorPositions (int frames)
{
    std::vector<HostMessage> positions;
    int lastBeat = -1;
    for (int block = 0; block < frames; block += 512)
    {
        const auto beat = block / 24000;
        if (beat == lastBeat)
            continue;
        lastBeat = beat;
        positions.push_back (HostMessage::custom (block, [block, beat] (LV2_Atom_Forge& forge, const std::function<LV2_URID (const char*)>& map)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, map (LV2_TIME__Position));
            lv2_atom_forge_key (&forge, map (LV2_TIME__frame));
            lv2_atom_forge_long (&forge, block);
            lv2_atom_forge_key (&forge, map (LV2_TIME__speed));
            lv2_atom_forge_float (&forge, 1.0f);
            lv2_atom_forge_key (&forge, map (LV2_TIME__bar));
            lv2_atom_forge_long (&forge, beat / 4);
            lv2_atom_forge_key (&forge, map (LV2_TIME__beat));
            lv2_atom_forge_double (&forge, beat % 4 + 1);
            lv2_atom_forge_key (&forge, map (LV2_TIME__barBeat));
            lv2_atom_forge_float (&forge, static_cast<float> (beat / 4 * 4));
            lv2_atom_forge_key (&forge, map (LV2_TIME__beatUnit));
            lv2_atom_forge_int (&forge, 4);
            lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerBar));
            lv2_atom_forge_float (&forge, 4.0f);
            lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float (&forge, 120.0f);
            lv2_atom_forge_pop (&forge, &object);
        }));
    }
    return positions;
}

// Qtractor says once a beat which beat of which bar the transport is in; over two bars the gate
// plays whole patterns of 16 and 32 steps on the samples the VST3 plays them.
TEST_F (DebianLv2Host, SequencerPlaysWholePatternsFromWhatQtractorSends)
{
    Pattern sixteen { { "sequencerEnabled", 1.0f }, { "sequencerLength", 16.0f } };
    for (const auto step : { 2, 5, 6, 7, 9, 10, 13, 14, 15 })
        sixteen.push_back ({ "step" + std::to_string (step), 1.0f });
    auto thirtyTwo = sixteen;
    thirtyTwo[1].second = 32.0f;
    for (const auto step : { 17, 20, 24, 29, 30 })
        thirtyTwo.push_back ({ "step" + std::to_string (step), 1.0f });

    for (const auto& pattern : { sixteen, thirtyTwo })
    {
        SCOPED_TRACE (pattern[1].second);
        const PatternRun run (*this, pattern, 5);
        ASSERT_TRUE (run.error.empty()) << run.error;
        std::string error;
        EXPECT_EQ (run.differingThroughLv2 (qtractorPositions (5 * 48000), error), 0u) << "of " << run.sine.samples.size() << " samples";
        ASSERT_TRUE (error.empty()) << error;
    }
}

// Some hosts count the atom's header in the room they give; the reports must stay inside it, and
// those that do not fit must follow in the next blocks.
TEST_F (DebianLv2Host, AnswersEveryValueWithinARoomCountedWithItsHeader)
{
    const FloatWav silence { 2, 48000, std::vector<float> (2 * 8192, 0.0f) };
    Reports reports;
    reports.fromFrame = 2048;
    reports.outputRoom = 1024; // about a dozen reports a block
    std::string error;
    renderWithLilv (QUORL_LV2_BUNDLE_PATH, pluginUri, "Tape Kiss", silence, 512, error, &reports, { HostMessage::request (3000) });
    ASSERT_TRUE (error.empty()) << error;
    EXPECT_EQ (reports.values.size(), 40u);
    EXPECT_NEAR (reports.values[std::string (pluginUri) + ":intensity"], 0.58f, 1.0e-6f);
}

// A host asks with patch:Get when it opens its controls; the answer is every value, at that moment.
TEST_F (DebianLv2Host, AnswersAPatchGetWithEveryValue)
{
    const FloatWav silence { 2, 48000, std::vector<float> (2 * 4096, 0.0f) };
    const std::vector<HostMessage> messages { HostMessage::setting (0, "tone", 0.25f), HostMessage::request (3000) };
    Reports reports;
    reports.fromFrame = 2048; // long after the first reports, so only an answer counts
    std::string error;
    renderWithLilv (QUORL_LV2_BUNDLE_PATH, pluginUri, "Tape Kiss", silence, 512, error, &reports, messages);
    ASSERT_TRUE (error.empty()) << error;

    EXPECT_EQ (reports.values.size(), 40u);
    const auto property = std::string (pluginUri) + ":";
    EXPECT_NEAR (reports.values[property + "tone"], 0.25f, 1.0e-6f);
    EXPECT_NEAR (reports.values[property + "intensity"], 0.58f, 1.0e-6f);
    EXPECT_NEAR (reports.values[property + "outputTrim"], -2.0f, 1.0e-6f);
}
} // namespace
