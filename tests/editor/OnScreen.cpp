#include "OnScreen.h"

#include "../support/MessagePump.h"

#include <ForgivingXErrors.h>

namespace quorl::test
{
void showOnScreen (juce::Component& component)
{
    hosting::forgiveXErrors();
    component.setTopLeftPosition (0, 0);
    component.addToDesktop (0);
    component.setVisible (true);

    // As when the user clicks into the window: the process counts as the foreground one, which
    // tooltips wait for.
    if (auto* peer = component.getPeer())
        peer->grabFocus();
}

juce::TooltipWindow* hoverForTooltip (juce::Component& editor, juce::Component& control)
{
    juce::TooltipWindow* tooltip = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* window = dynamic_cast<juce::TooltipWindow*> (child))
            tooltip = window;
    if (tooltip == nullptr)
        return nullptr;

    const auto pointer = control.getScreenBounds().getCentre();
    juce::Desktop::setMousePosition (pointer);
    editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        editor.getLocalPoint (nullptr, pointer).toFloat(), juce::ModifierKeys(),
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());

    // The tip appears after the pointer rests for a moment.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! tooltip->isVisible() && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (10);
        deliverPendingMessages();
    }
    return tooltip->isVisible() ? tooltip : nullptr;
}
} // namespace quorl::test
