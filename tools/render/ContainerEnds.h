#pragma once

#include <juce_core/juce_core.h>

namespace quorl::render
{
/** Whether a file holds all its container promises, for the formats whose framework readers pad what
    is missing with silence: an AIFF's sound data chunk ends inside the file; an Ogg file ends with a
    whole page that closes its stream. */
bool aiffSoundDataFits (juce::InputStream& file);
bool oggEndsWithLastPage (juce::InputStream& file);
} // namespace quorl::render
