#pragma once

#include "RenderOptions.h"

namespace quorl::render
{
struct BatchOutcome
{
    juce::String table;  // one row per file in the order given
    juce::StringArray errors; // "FILE: reason" for each file that failed
    juce::String report;      // one tab-separated line per file, in the order given
};

/** Renders every input of a batch, each in a process of its own (its own instance of the plug-in,
    and a crash stays with its file), `jobs` at a time. A failing file is reported in its row and does
    not stop the others. */
BatchOutcome runBatch (const RenderOptions& options);

/** In a batch's worker: ends it as a termination signal would (its unfinished output removed) when
    the batch's process `parent` ends, however it ends, and at once when it already has. */
void endWithBatch (pid_t parent);
} // namespace quorl::render
