#pragma once

#include "RenderOptions.h"

namespace quorl::render
{
/** Where a user's VST3 plug-ins live on Linux, searched in this order when no --bundle is given. */
juce::File findDefaultBundle();

/** One run of the tool: loads the bundle, applies the settings, renders, writes every requested file
    and returns the closing summary. Call on the message thread with JUCE's GUI side initialised.
    Throws a ToolError for anything that ends the run; nothing is written then. */
juce::String runRender (const RenderOptions& options);
} // namespace quorl::render
