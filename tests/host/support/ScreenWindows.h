#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

struct _XDisplay;

namespace quorl::test
{
/** The X display the tests run on (Xvfb under ctest), seen from outside the program under test. */
class ScreenWindows
{
public:
    ScreenWindows();
    ~ScreenWindows();

    ScreenWindows (const ScreenWindows&) = delete;
    ScreenWindows& operator= (const ScreenWindows&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }

    /** What the screen shows where the mapped top-level window with this title is, if there is one. */
    std::optional<juce::Image> grab (const juce::String& title) const;

    /** True while a mapped top-level window has this title. */
    bool shows (const juce::String& title) const;

private:
    unsigned long findMapped (const juce::String& title) const;

    ::_XDisplay* display = nullptr;
};
} // namespace quorl::test
