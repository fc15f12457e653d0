#pragma once

#include "ParameterCatalogue.h"

namespace quorl::plugins::ombrel
{
/** What the engine needs for one block; filled from the parameters once per block. */
struct Settings
{
    float intensity = mainParameter ("intensity").defaultValue;
    float tone = mainParameter ("tone").defaultValue;
    float ghost = mainParameter ("ghost").defaultValue;
    bool incantation = mainParameter ("incantation").defaultValue > 0.5f;
    float outputTrimDb = mainParameter ("outputTrim").defaultValue;

    bool operator== (const Settings& other) const noexcept
    {
        return intensity == other.intensity && tone == other.tone && ghost == other.ghost && incantation == other.incantation
            && outputTrimDb == other.outputTrimDb;
    }

    bool operator!= (const Settings& other) const noexcept { return ! (*this == other); }
};
} // namespace quorl::plugins::ombrel
