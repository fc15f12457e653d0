#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace quorl::test
{
/** A fresh folder for one test's files, removed with everything in it afterwards. */
class ScratchFolder
{
public:
    ScratchFolder()
        // Unique across processes: ctest runs tests side by side.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quorl-host-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    // Removed by bytes: the framework's own removal cannot name a file whose name is not UTF-8.
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
    }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const noexcept { return folder; }

    /** Every file and folder inside, hidden ones too, as paths relative to the folder, sorted. */
    juce::StringArray listContents() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }

private:
    juce::File folder;
};
} // namespace quorl::test
