// The tool's sound settings end to end through the bundle: the sequencer in time with the transport,
// and states saved, reloaded and read from preset files.

#include "support/RenderToolFixture.h"

#include <ParameterLayout.h>
#include <support/CommaDecimalLocale.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
using namespace quorl::test;

constexpr double sampleRate = 48000.0;

struct TempoCase
{
    int beatsPerMinute;
    int samplesPerStep; // fs * 60 / (bpm * 4)

    friend void PrintTo (const TempoCase& c, std::ostream* os) { *os << c.beatsPerMinute << " BPM"; }
};

class SequencerTiming : public RenderToolTest, public ::testing::WithParamInterface<TempoCase>
{
};

TEST_P (SequencerTiming, StepsChangeAtTheirSamplePositionsFromSongPositionZero)
{
    const auto [beatsPerMinute, samplesPerStep] = GetParam();
    const juce::String pattern { "1101000" }; // seven steps, so the wrap shows as well as the steps
    const auto numSamples = 12 * samplesPerStep + 1234;

    // A constant input: the processed signal sits far from it, so the gate can be read back exactly.
    const auto dry = makeConstant (1, numSamples, 0.25f);
    writeWav (folder / "dc.wav", dry, sampleRate);

    const juce::StringArray common { "dc.wav", "--set", "intensity=1", "--tempo", juce::String (beatsPerMinute), "--block", "700" };
    auto gatedArguments = common;
    gatedArguments.addArray ({ "--pattern", pattern });
    const auto processed = renderToFile (common, "processed.wav").samples;
    const auto gated = renderToFile (gatedArguments, "gated.wav").samples;
    ASSERT_EQ (gated.getNumSamples(), numSamples);
    ASSERT_EQ (processed.getNumSamples(), numSamples);

    // The plug-in's glide: a one-pole with a 5 ms time constant at the host rate, from 0.
    const auto glide = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * static_cast<double> (0.005f))));
    auto expectedGate = 0.0f;
    auto worst = 0.0f;
    auto worstAt = -1;

    for (int n = 0; n < numSamples; ++n)
    {
        const auto step = (n / samplesPerStep) % pattern.length();
        expectedGate += glide * ((pattern[step] == '1' ? 1.0f : 0.0f) - expectedGate);

        const auto wetMinusDry = processed.getSample (0, n) - dry.getSample (0, n);
        if (std::abs (wetMinusDry) < 0.05f)
            continue;

        const auto gate = (gated.getSample (0, n) - dry.getSample (0, n)) / wetMinusDry;
        if (std::abs (gate - expectedGate) > worst)
        {
            worst = std::abs (gate - expectedGate);
            worstAt = n;
        }
    }

    // One sample early or late is off by the glide's step, about 0.004.
    EXPECT_LT (worst, 1.0e-3f) << "worst at sample " << worstAt << " (step " << worstAt / samplesPerStep << ")";
}

INSTANTIATE_TEST_SUITE_P (Tempi, SequencerTiming,
                          ::testing::Values (TempoCase { 120, 6000 }, TempoCase { 90, 8000 }),
                          [] (const auto& tempo) { return std::to_string (tempo.param.beatsPerMinute) + "bpm"; });

TEST_F (RenderToolTest, SavedStateReproducesTheRenderExactly)
{
    writeWav (folder / "sine.wav", makeSine (2, 24000, sampleRate, 220.0, 0.5f), sampleRate);

    const auto original = renderToFile ({ "sine.wav", "--preset", "Spell Fire", "--set", "ghost=0.6", "--set", "tone=-0.4",
                                          "--pattern", "10110011", "--tempo", "100", "--save-state", "render.state" },
                                        "original.wav");
    const auto restored = renderToFile ({ "sine.wav", "--state", "render.state", "--tempo", "100" }, "restored.wav");
    const auto plain = renderToFile ({ "sine.wav", "--tempo", "100" }, "plain.wav");

    ASSERT_GT (original.samples.getNumSamples(), 0);
    EXPECT_EQ (maxAbsDifference (original.samples, restored.samples), 0.0f);
    EXPECT_GT (maxAbsDifference (original.samples, plain.samples), 0.01f) << "the saved settings must matter";
}

/** A user preset file as the plug-in writes it: its parameter tree as XML. */
juce::String presetXml()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<PARAMETERS>
  <PARAM id="intensity" value="0.9"/>
  <PARAM id="outputTrim" value="-6"/>
  <PARAM id="oversamplingMode" value="2"/>
  <PARAM id="ghost" value="0.3"/>
</PARAMETERS>
)";
}

// As GNU tools read them: an unambiguous beginning of a long option stands for it.
TEST_F (RenderToolTest, LongOptionsMayBeShortenedWhileTheyStayUnambiguous)
{
    writeWav (folder / "sine.wav", makeSine (2, 24000, sampleRate, 330.0, 0.4f), sampleRate);
    const auto whole = renderToFile ({ "sine.wav", "--tempo", "90", "--pattern", "1011", "--preset=Tape Kiss" }, "whole.wav");
    const auto shortened = renderToFile ({ "sine.wav", "--temp", "90", "--pat", "1011", "--pre=Tape Kiss" }, "shortened.wav");
    ASSERT_GT (whole.samples.getNumSamples(), 0);
    EXPECT_EQ (maxAbsDifference (whole.samples, shortened.samples), 0.0f);

    const auto help = render ({ "--help" }).standardOutput;
    EXPECT_TRUE (help.contains ("take.flac gives take-ombrel.flac")) << help;
}

class StateFiles : public RenderToolTest
{
protected:
    void expectTheyLoadAsTheSameSettings()
    {
        writeWav (folder / "sine.wav", makeSine (2, 24000, sampleRate, 330.0, 0.4f), sampleRate);
        (folder / "mine.preset").replaceWithText (presetXml());

        // The plug-in's bare state block: "VC2!", the length, the XML and a zero byte.
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (presetXml()), block);
        (folder / "bare.state").replaceWithData (block.getData(), block.getSize());

        const auto expected = renderToFile ({ "sine.wav", "--set", "intensity=0.9", "--set", "outputTrim=-6",
                                              "--set", "oversamplingMode=2", "--set", "ghost=0.3" },
                                            "expected.wav");
        const auto plain = renderToFile ({ "sine.wav" }, "plain.wav");
        ASSERT_GT (expected.samples.getNumSamples(), 0);
        ASSERT_GT (maxAbsDifference (plain.samples, expected.samples), 0.01f) << "the settings must matter";

        for (const auto* file : { "mine.preset", "bare.state" })
        {
            SCOPED_TRACE (file);
            const auto loaded = renderToFile ({ "sine.wav", "--state", file }, "loaded.wav");
            EXPECT_EQ (maxAbsDifference (loaded.samples, expected.samples), 0.0f);
        }
    }
};

TEST_F (StateFiles, PresetFilesAndPluginStateBlocksLoadAsTheSameSettings)
{
    expectTheyLoadAsTheSameSettings();

    // Four of the plug-in's forty values: the summary says so rather than "loaded".
    const auto run = render ({ "sine.wav", "--state", "mine.preset", "-o", "summary.wav" });
    EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE (run.standardOutput.contains ("state mine.preset (4 of 40 values applied)")) << run.standardOutput;
}

// The tool runs in the user's locale, as hosts do; numbers must read the same there.
TEST_F (StateFiles, LoadTheSameInACommaDecimalLocale)
{
    const CommaDecimalLocale locale;
    ASSERT_TRUE (locale.active()) << CommaDecimalLocale::name << " is missing: scripts/bootstrap.sh makes it";
    expectTheyLoadAsTheSameSettings();
}
// The tool knows the parameters from the plug-in's catalogue: it lists each with its meaning, and
// takes for each only the values its kind allows.
TEST_F (RenderToolTest, ListsAndSetsEveryParameterAsTheCatalogueSays)
{
    using quorl::plugins::ombrel::ParameterKind;
    const auto& catalogue = quorl::parameterSpecs();
    const auto list = render ({ "--list-parameters" });
    ASSERT_EQ (list.exitStatus, 0) << list.standardError;
    const auto lines = juce::StringArray::fromLines (list.standardOutput.trimEnd());
    ASSERT_EQ (lines.size(), static_cast<int> (catalogue.size()) + 1) << list.standardOutput;

    writeWav (folder / "sine.wav", makeSine (1, 480, sampleRate, 441.0, 0.3f), sampleRate);
    for (size_t i = 0; i < catalogue.size(); ++i)
    {
        const auto& spec = catalogue[i];
        const auto id = quorl::asText (spec.id);
        SCOPED_TRACE (id);
        const auto& line = lines[static_cast<int> (i) + 1];
        EXPECT_TRUE (line.startsWith (id + " ") && line.endsWith (quorl::asText (spec.meaning))) << line;

        const auto halfway = spec.minValue + 0.5f;
        const auto set = render ({ "sine.wav", "-q", "-o", "out.wav", "--set", id + "=" + juce::String (halfway) });
        EXPECT_EQ (set.exitStatus, spec.kind == ParameterKind::continuous ? 0 : 2) << set.standardError;
        if (spec.kind == ParameterKind::count)
        {
            EXPECT_TRUE (set.standardError.contains ("is not a whole number from")) << set.standardError;
        }
        else if (spec.kind != ParameterKind::continuous)
        {
            EXPECT_TRUE (set.standardError.contains ("is not one of")) << set.standardError;
        }
    }
}
} // namespace
