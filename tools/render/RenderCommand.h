#pragma once

#include "RenderOptions.h"

namespace quorl::render
{
/** Where a user's VST3 plug-ins live on Linux, searched in this order when no --bundle is given. */
juce::File findDefaultBundle();

/** One render: loads the bundle, applies the settings, streams the input through the plug-in into
    the output piece by piece, writes every other requested file and returns the closing summary
    (one table row with --batch-row). Call on the message thread with JUCE's GUI side initialised.
    Throws a ToolError for anything that ends the run; no output is replaced then. */
juce::String runRender (const RenderOptions& options);

/** The --list-parameters table, read from the bundle's plug-in. */
juce::String listParameters (const RenderOptions& options);
} // namespace quorl::render
