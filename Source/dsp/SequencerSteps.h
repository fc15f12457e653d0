#pragma once

namespace quorl::plugins::ombrel
{
/** The steps of the sequencer's pattern, four to a quarter note: each has its own on/off parameter. */
inline constexpr int sequencerStepCount = 32;
} // namespace quorl::plugins::ombrel
