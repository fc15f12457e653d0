// ombrel-render through the bundle sounds exactly like the processor run in-process with the same
// preset: the tool's parameter handling, its hosting and its piece-by-piece streaming change nothing.

#include "support/RenderToolFixture.h"

namespace
{
using namespace quorl::test;

// Renders one sine twice, through the tool with the built bundle and through the reference
// renderer, and requires the two files to match sample for sample within a small tolerance. Each
// case picks a preset, a channel count and a length, and both programs get the same input file,
// preset and block size. What remains to differ is the way the tool hosts and streams.
struct ParityCase
{
    const char* preset; // empty: the plug-in's defaults
    int channels;
    int numSamples = 22050; // longer than the tool's 65536-frame pieces: streamed

    friend void PrintTo (const ParityCase& c, std::ostream* os) { *os << "\"" << c.preset << "\", " << c.channels << " ch"; }
};

class RenderParity : public RenderToolTest, public ::testing::WithParamInterface<ParityCase>
{
};

TEST_P (RenderParity, BundleRenderEqualsInProcessRender)
{
    // Bound by position, so the names must follow the order of the fields in ParityCase.
    const auto [preset, channels, numSamples] = GetParam();
    writeWav (folder / "sine.wav", makeSine (channels, numSamples, 44100.0, 310.0, 0.6f), 44100.0);

    juce::StringArray presetArguments;
    if (juce::String (preset).isNotEmpty())
        presetArguments = { "--preset", preset };

    auto toolArguments = presetArguments;
    // 300 divides neither 22050 frames, which leave a last block of 150, nor a piece of 65536.
    toolArguments.addArray ({ "sine.wav", "--block", "300" });
    const auto hosted = renderToFile (toolArguments, "hosted.wav");

    auto referenceArguments = juce::StringArray { "sine.wav", "reference.wav", "--block", "300" };
    referenceArguments.addArray (presetArguments);
    const auto run = runProgram (referenceRenderer(), referenceArguments, folder.get());
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;
    const auto reference = readWav (folder / "reference.wav");

    ASSERT_EQ (hosted.samples.getNumChannels(), channels);
    ASSERT_EQ (hosted.samples.getNumSamples(), numSamples);
    // About eight steps of a 24-bit sample.
    EXPECT_LE (maxAbsDifference (hosted.samples, reference.samples), 1.0e-6f);
    // Matching silence would prove nothing.
    EXPECT_GT (hosted.samples.getMagnitude (0, hosted.samples.getNumSamples()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, RenderParity,
                          ::testing::Values (ParityCase { "Gentle Ember", 2 }, ParityCase { "Mix Ombrel", 2 },
                                             ParityCase { "Tape Kiss", 2 }, ParityCase { "Spell Fire", 2 },
                                             ParityCase { "Ethereal Glow", 2 }, ParityCase { "Deep Cauldron", 2 },
                                             ParityCase { "Quorl's Breath", 2 }, ParityCase { "Poltergeist", 2 },
                                             ParityCase { "Poltergeist", 1 }, ParityCase { "", 1 },
                                             ParityCase { "Tape Kiss", 2, 200000 }),
                          [] (const auto& parity)
                          {
                              // GoogleTest takes only letters, digits and underscores in these
                              // names, and each must be unique. "Quorl's Breath" becomes
                              // QuorlsBreathStereo, and the suffixes tell apart the cases that
                              // share a preset.
                              const auto name = juce::String (parity.param.preset).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
                              return (name.isEmpty() ? juce::String ("Defaults") : name).toStdString()
                                     + (parity.param.channels == 1 ? "Mono" : "Stereo") + (parity.param.numSamples > 65536 ? "Streamed" : "");
                          });
} // namespace
