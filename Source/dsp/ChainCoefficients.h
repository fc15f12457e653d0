#pragma once

#include "Settings.h"

namespace quorl::plugins::ombrel
{
/** Everything the saturation chain derives from the settings and the rate it runs at. */
struct ChainCoefficients
{
    ChainCoefficients (const Settings& settings, float sampleRate) noexcept;

    float intensity, tone, ghost;
    float driveGain, outputGain;
    float toneCoefficient, attack, release;
    float evenAmount, steepness, steepnessNorm, cubicAmount;
    float ghostHighpass, ghostPhaseStep, ghostSteepness, ghostSteepnessNorm, ghostMix;
    double offsetFollow;
    int ghostDelay;
    bool ghostOn;
};
} // namespace quorl::plugins::ombrel
