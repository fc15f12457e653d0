#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorl::standalone
{
/** The framework's look for the app's own windows, but for its message boxes: the framework draws
    a box's icon half outside the box and under the text; this one draws it whole, beside the text. */
class MessageLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;
};
} // namespace quorl::standalone
