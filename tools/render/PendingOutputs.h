#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace quorl::render
{
/** Output files are written beside their targets under temporary names and put in place together
    once everything has succeeded, so a run that fails leaves no partial output behind. */
class PendingOutputs
{
public:
    /** Reserves a temporary file beside `target` and returns it for writing. Throws a ToolError naming
        the target when it cannot be written there, before any work is done. */
    juce::File add (const juce::File& target);

    /** Moves every temporary file onto its target. Throws a ToolError if one cannot be moved. */
    void commit();

private:
    std::vector<std::unique_ptr<juce::TemporaryFile>> files;
};
} // namespace quorl::render
