#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace quorl::test
{
/** Compares a rendering with the committed picture `name`.png pixel by pixel. A channel may differ
    by a few levels, as anti-aliased edges round either way; anything more is a mismatch, and the
    actual and the difference picture are then written beside the test's output and named in the
    failure. With QUORL_REDRAW_REFERENCE_PICTURES set, the rendering replaces the committed picture. */
::testing::AssertionResult matchesReferencePicture (const juce::Image& actual, const juce::String& name);
} // namespace quorl::test
