#pragma once

#include <juce_events/juce_events.h>

namespace juce::detail
{
// JUCE's own dispatch step (the one its modal loops use), so a test can drain the message queue
// deterministically: attachments and sliders deliver some notifications asynchronously.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace quorl::test
{
/** Delivers every message already queued, and those they queue in turn; never waits. */
inline void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace quorl::test
