#pragma once

#include <juce_core/juce_core.h>

namespace quorl::test
{
/** The LV2 bundle, the .vstpreset folder and the standalone app, as CMake tells the format tests
    where it put them. */
inline juce::File builtLv2Bundle() { return juce::File (QUORL_LV2_BUNDLE_PATH); }
inline juce::File builtVst3Presets() { return juce::File (QUORL_VST3_PRESETS_PATH); }
inline juce::File builtStandalone() { return juce::File (QUORL_STANDALONE_PATH); }
} // namespace quorl::test
