#include "ScopedHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Every processor creates its preset folders under ~/.config; keep them out of the real
    // user's home for the whole run.
    const quorl::test::ScopedHome home;

    // Components, timers and attachments need JUCE's message manager on this thread.
    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
