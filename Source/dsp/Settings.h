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
};
} // namespace quorl::plugins::ombrel
