/*
 * Ties a VST3 module's entry and exit calls to the life of one object. The constructor opens the
 * library and enters it, and isOpen() and isEntered() tell which of the two steps succeeded.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace quorl::hosting
{
/** A VST3 module opened as the module contract on Linux asks: ModuleEntry before anything else and
    ModuleExit last. */
class EnteredModule
{
public:
    explicit EnteredModule (const juce::File& binary)
    {
        if (! library.open (binary.getFullPathName()))
            return;

        const auto entry = reinterpret_cast<EntryFunction> (library.getFunction ("ModuleEntry"));
        exit = reinterpret_cast<ExitFunction> (library.getFunction ("ModuleExit"));
        // The entry is called only when an exit exists too, so `entered` implies that `exit` can
        // be called.
        entered = entry != nullptr && exit != nullptr && entry (library.getNativeHandle());
    }

    ~EnteredModule()
    {
        // Runs before the library member is destroyed, while the module's code is still loaded.
        if (entered)
            exit();
    }

    // A copy would call ModuleExit a second time.
    EnteredModule (const EnteredModule&) = delete;
    EnteredModule& operator= (const EnteredModule&) = delete;

    bool isOpen() const noexcept { return library.getNativeHandle() != nullptr; }
    bool isEntered() const noexcept { return entered; }
    void* getFunction (const char* name) { return library.getFunction (name); }

private:
    using EntryFunction = bool (*) (void*);
    using ExitFunction = bool (*)();

    juce::DynamicLibrary library;
    ExitFunction exit = nullptr;
    bool entered = false;
};
} // namespace quorl::hosting
