#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorl::test
{
/** Stands in for a component's window: collects the areas the component asks to have repainted.
    Install it with setCachedComponentImage (which takes ownership); the component must be visible. */
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c) : component (c) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area.getIntersection (component.getLocalBounds()));
        return false;
    }
    void releaseResources() override {}

    /** Paints the collected areas onto what the window showed, as the window would, and forgets them. */
    void repaintOnto (juce::Image& screen)
    {
        if (! dirty.isEmpty())
        {
            juce::Graphics g (screen);
            g.reduceClipRegion (dirty);
            component.paintEntireComponent (g, false);
        }
        dirty.clear();
    }

    juce::Component& component;
    juce::RectangleList<int> dirty;
};
} // namespace quorl::test
