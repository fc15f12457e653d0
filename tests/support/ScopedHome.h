#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace quorl::test
{
/** Points the home folder (and with it the user application-data folder, "~/.config") at a fresh
    temporary folder while alive, so a test sees an untouched configuration. */
class ScopedHome
{
public:
    ScopedHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("quorl-home-" + juce::Uuid().toString())),
          previous (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "")
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    ScopedHome (const ScopedHome&) = delete;
    ScopedHome& operator= (const ScopedHome&) = delete;

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
    juce::String previous;
};
} // namespace quorl::test
