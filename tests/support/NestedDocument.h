#pragma once

#include <juce_core/juce_core.h>

namespace quorl::test
{
/** A parameter document whose one "intensity" entry sits `depth` elements deep, counting the root
    as the first: the framework's parser recurses once per level and, some tens of thousands of
    levels down, overflows the stack. */
inline juce::String nestedDocument (int depth)
{
    const auto inner = juce::jmax (0, depth - 2);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS>" + juce::String::repeatedString ("<n>", inner)
           + "<PARAM id=\"intensity\" value=\"0.9\"/>" + juce::String::repeatedString ("</n>", inner) + "</PARAMETERS>";
}
} // namespace quorl::test
