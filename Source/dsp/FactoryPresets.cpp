/*
 * Holds a fixed table of eight named sounds, built once and handed to every caller as the same
 * read-only array.
 */
#include "SaturationEngine.h"

namespace quorl::plugins::ombrel
{
// The count is part of the return type, so a ninth preset means changing the 8 here, in the
// table's own type and in the class declaration.
const std::array<FactoryPreset, 8>& SaturationEngine::getFactoryPresets()
{
    // Sequencer off, 16 steps, every step off in every row.
    static const std::array<FactoryPreset, 8> presets {
        FactoryPreset { "Gentle Ember", { 0.32f, -0.12f, 0.05f, true, 0.0f }, 0 },
        FactoryPreset { "Mix Ombrel", { 0.45f, 0.0f, 0.15f, true, -1.0f }, 1 },
        FactoryPreset { "Tape Kiss", { 0.58f, -0.05f, 0.28f, true, -2.0f }, 1 },
        FactoryPreset { "Spell Fire", { 0.74f, 0.18f, 0.42f, true, -3.5f }, 2 },
        FactoryPreset { "Ethereal Glow", { 0.25f, 0.85f, 0.75f, true, -0.5f }, 1 },
        FactoryPreset { "Deep Cauldron", { 0.82f, -0.95f, 0.35f, true, -4.0f }, 1 },
        FactoryPreset { "Quorl's Breath", { 0.15f, 0.0f, 0.95f, true, 0.0f }, 2 },
        FactoryPreset { "Poltergeist", { 0.95f, 0.45f, 0.9f, true, -6.0f }, 2 },
    };
    // The table is static, so the reference outlives this call.
    return presets;
}
} // namespace quorl::plugins::ombrel
