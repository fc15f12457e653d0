/*
 * Holds each output as a hidden temporary file owned by a juce::TemporaryFile, which deletes it
 * when destroyed. Call add() for each target first and commit() once after the writing; dropping
 * the object without commit() leaves the targets as they were.
 */
#include "PendingOutputs.h"

#include "ToolError.h"

namespace quorl::render
{
juce::File PendingOutputs::add (const juce::File& target)
{
    if (target.isDirectory())
        throw ToolError::aboutFile (target, "is a folder; give a file name");

    if (! target.getParentDirectory().isDirectory())
        throw ToolError::aboutFile (target, "cannot be written: the folder " + target.getParentDirectory().getFullPathName()
                                                + " does not exist");

    auto temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    if (const auto created = temporary->getFile().create(); created.failed())
        throw ToolError::aboutFile (target, "cannot be written (" + created.getErrorMessage() + ")");

    // A throw above destroys `temporary` instead, so `files` holds just those that could be
    // created.
    files.push_back (std::move (temporary));
    return files.back()->getFile();
}

void PendingOutputs::commit()
{
    for (auto& file : files)
        if (! file->overwriteTargetFileWithTemporary())
            throw ToolError::aboutFile (file->getTargetFile(), "cannot be replaced");

    files.clear();
}
} // namespace quorl::render
