/*
 * Holds a fixed table of preset rows and serves it whole, by name or as one line of quoted names;
 * the lookup and the listing both walk the table in its order.
 */
#include "FactoryPresetTable.h"

namespace quorl::render
{
// The rows are a function-local static, built at the first call and kept until the program ends,
// so the references and row pointers handed out stay valid between calls.
const std::array<FactoryPresetRow, 8>& factoryPresets()
{
    // name, intensity, tone, ghost, incantation, output trim (dB), oversampling mode (0 = 2x .. 2 = 8x)
    static const std::array<FactoryPresetRow, 8> rows { {
        { "Gentle Ember", 0.32f, -0.12f, 0.05f, 1.0f, 0.0f, 0.0f },
        { "Mix Ombrel", 0.45f, 0.0f, 0.15f, 1.0f, -1.0f, 1.0f },
        { "Tape Kiss", 0.58f, -0.05f, 0.28f, 1.0f, -2.0f, 1.0f },
        { "Spell Fire", 0.74f, 0.18f, 0.42f, 1.0f, -3.5f, 2.0f },
        { "Ethereal Glow", 0.25f, 0.85f, 0.75f, 1.0f, -0.5f, 1.0f },
        { "Deep Cauldron", 0.82f, -0.95f, 0.35f, 1.0f, -4.0f, 1.0f },
        { "Quorl's Breath", 0.15f, 0.0f, 0.95f, 1.0f, 0.0f, 2.0f },
        { "Poltergeist", 0.95f, 0.45f, 0.9f, 1.0f, -6.0f, 2.0f },
    } };
    return rows;
}

const FactoryPresetRow* findFactoryPreset (const juce::String& name)
{
    for (const auto& row : factoryPresets())
        if (name.trim().equalsIgnoreCase (row.name))
            return &row;

    return nullptr;
}

juce::String listFactoryPresetNames()
{
    juce::StringArray names;
    for (const auto& row : factoryPresets())
        names.add (juce::String ("\"") + row.name + "\"");

    return names.joinIntoString (", ");
}
} // namespace quorl::render
