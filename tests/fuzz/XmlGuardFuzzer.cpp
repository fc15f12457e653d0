// Holds the nesting guard to its promise: whatever it lets through, the framework's parser builds
// no deeper than the limit. A guard that reads the grammar differently from the parser shows up
// here as a deep tree (or as the parser's stack overflow) rather than in a user's host.
#include "FuzzSupport.h"

#include <state/UntrustedXml.h>
#include <state/XmlNesting.h>

#include <utility>
#include <vector>

namespace
{
/** Levels of elements, the root being 1; text nodes are not levels, the parser does not descend
    into them. A loop of its own, since the tree may be the very depth that breaks recursion. */
int elementDepth (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    while (! pending.empty())
    {
        const auto [element, level] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, level);
        for (const auto* child : element->getChildIterator())
            if (! child->isTextElement())
                pending.emplace_back (child, level + 1);
    }
    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (const auto xml = quorl::parseUntrustedXml (data, size); xml != nullptr && elementDepth (*xml) > quorl::maxXmlNestingDepth)
        std::abort();
    return 0;
}
