#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

struct _XDisplay;

namespace quorl::test
{
/** The top-level windows one process shows on the X display the tests run on (Xvfb under ctest),
    seen from outside it. Other tests may have windows of the same title open at the same time. */
class ScreenWindows
{
public:
    explicit ScreenWindows (int processId);
    ~ScreenWindows();

    ScreenWindows (const ScreenWindows&) = delete;
    ScreenWindows& operator= (const ScreenWindows&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }

    /** What the screen shows where the process's mapped top-level window with this title is, if it
        has one: the part of it that lies on the screen. */
    std::optional<juce::Image> grab (const juce::String& title) const;

    /** The size of that window, which may be larger than the screen. */
    std::optional<juce::Rectangle<int>> bounds (const juce::String& title) const;

    /** The size of the window found by going down from that one through the largest child at each
        level: in a host, the window a plug-in's editor draws in. */
    std::optional<juce::Rectangle<int>> innermostBounds (const juce::String& title) const;

    /** Whether a desktop settings manager (XSETTINGS) serves the screen. */
    bool hasSettingsManager() const;

private:
    unsigned long findMapped (const juce::String& title) const;

    ::_XDisplay* display = nullptr;
    long processId;
};
} // namespace quorl::test
