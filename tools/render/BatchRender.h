#pragma once

#include "RenderOptions.h"

namespace quorl::render
{
/** Renders every input of a batch, each in a process of its own (its own instance of the plug-in,
    and a crash stays with its file), `jobs` at a time. A failing file is reported in its row and does
    not stop the others. Returns the table, one row per file in the order given, and whether every
    file succeeded. */
std::pair<juce::String, bool> runBatch (const RenderOptions& options);
} // namespace quorl::render
