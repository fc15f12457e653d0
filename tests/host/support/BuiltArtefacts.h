#pragma once

#include <juce_core/juce_core.h>

namespace quorl::test
{
/** What the build produced, as CMake tells this test program where it put them. */
inline juce::File builtBundle() { return juce::File (QUORL_BUNDLE_PATH); }
inline juce::File renderTool() { return juce::File (QUORL_RENDER_TOOL); }
inline juce::File referenceRenderer() { return juce::File (QUORL_REFERENCE_RENDER); }
} // namespace quorl::test
