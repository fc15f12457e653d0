/*
 * Compares the factory preset table with a written-out copy, row by row and in order, and checks
 * that callers share one table.
 */
#include "dsp/SaturationEngine.h"

#include <gtest/gtest.h>

using quorl::plugins::ombrel::SaturationEngine;

TEST (FactoryPresets, EightRowsWithTheirSoundAndNoSequence)
{
    struct Row
    {
        const char* name;
        float intensity, tone, ghost;
        float trimDb;
        int oversamplingMode;
    };
    const Row expected[] = {
        { "Gentle Ember", 0.32f, -0.12f, 0.05f, 0.0f, 0 },
        { "Mix Ombrel", 0.45f, 0.0f, 0.15f, -1.0f, 1 },
        { "Tape Kiss", 0.58f, -0.05f, 0.28f, -2.0f, 1 },
        { "Spell Fire", 0.74f, 0.18f, 0.42f, -3.5f, 2 },
        { "Ethereal Glow", 0.25f, 0.85f, 0.75f, -0.5f, 1 },
        { "Deep Cauldron", 0.82f, -0.95f, 0.35f, -4.0f, 1 },
        { "Quorl's Breath", 0.15f, 0.0f, 0.95f, 0.0f, 2 },
        { "Poltergeist", 0.95f, 0.45f, 0.9f, -6.0f, 2 },
    };

    const auto& presets = SaturationEngine::getFactoryPresets();
    // Stops before the loop if the sizes differ, since the loop uses one index for both tables.
    ASSERT_EQ (presets.size(), std::size (expected));
    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        const auto& p = presets[i];
        EXPECT_EQ (p.name, expected[i].name);
        // Exact comparison works because the expected values are float literals, so even a small
        // retuning of a preset must be repeated here.
        EXPECT_EQ (p.settings.intensity, expected[i].intensity);
        EXPECT_EQ (p.settings.tone, expected[i].tone);
        EXPECT_EQ (p.settings.ghost, expected[i].ghost);
        // Has no column of its own because every preset turns it on.
        EXPECT_TRUE (p.settings.incantation);
        EXPECT_EQ (p.settings.outputTrimDb, expected[i].trimDb);
        EXPECT_EQ (p.oversamplingMode, expected[i].oversamplingMode);
        EXPECT_FALSE (p.sequencerEnabled);
        EXPECT_EQ (p.sequencerLength, 16);
        for (auto step : p.steps)
            EXPECT_FALSE (step);
    }
}

TEST (FactoryPresets, TheTableIsOneSharedObject)
{
    // Equal addresses show that the table is not rebuilt on each call, so a reference to a row
    // stays usable after the call that gave it.
    EXPECT_EQ (&SaturationEngine::getFactoryPresets(), &SaturationEngine::getFactoryPresets());
}
