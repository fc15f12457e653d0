#pragma once

namespace quorl::plugins::ombrel
{
/** What the engine needs for one block; filled from the parameters once per block. */
struct Settings
{
    float intensity = 0.32f;
    float tone = -0.12f;
    float ghost = 0.0f;
    bool incantation = false;
    float outputTrimDb = 0.0f;

    bool operator== (const Settings& other) const noexcept
    {
        return intensity == other.intensity && tone == other.tone && ghost == other.ghost && incantation == other.incantation
            && outputTrimDb == other.outputTrimDb;
    }

    bool operator!= (const Settings& other) const noexcept { return ! (*this == other); }
};
} // namespace quorl::plugins::ombrel
