#include "PresetManager.h"

#include "../state/ParameterTreeSanitiser.h"
#include "../state/UntrustedFile.h"
#include "../state/UntrustedXml.h"

namespace quorl::presets
{
namespace
{
    const juce::String presetExtension { ".preset" };
    const juce::String allowedCharacters { "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_ " };

    juce::String nameOf (const juce::File& file)
    {
        return file.getFileName().dropLastCharacters (presetExtension.length());
    }
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& stateToUse, juce::File directory)
    : state (stateToUse), presetDirectory (std::move (directory))
{
    if (! presetDirectory.isDirectory())
        presetDirectory.createDirectory();
}

juce::String PresetManager::sanitizePresetName (const juce::String& name)
{
    return name.retainCharacters (allowedCharacters).trim().replaceCharacter (' ', '_');
}

juce::File PresetManager::getPresetFile (const juce::String& name) const
{
    return presetDirectory.getChildFile (sanitizePresetName (name) + presetExtension);
}

juce::File PresetManager::findPresetFile (const juce::String& name) const
{
    const auto mapped = getPresetFile (name);
    if (sanitizePresetName (name).isNotEmpty() && isRegularFile (mapped))
        return mapped;

    // A file put in the folder by hand keeps its own name ("My Preset"), and is listed by it. The
    // framework reads a name such as "~x" as a path of its own, so the file must be checked to be
    // in the folder, not only spelled as if it were.
    if (name.isNotEmpty() && ! name.containsAnyOf ("/\\"))
        if (const auto asNamed = presetDirectory.getChildFile (name + presetExtension);
            isInFolder (asNamed) && asNamed.getFileName() == name + presetExtension && isRegularFile (asNamed))
            return asNamed;

    return mapped;
}

bool PresetManager::isInFolder (const juce::File& file) const
{
    return file.getParentDirectory() == presetDirectory && file.getFileName().endsWith (presetExtension);
}

juce::Result PresetManager::savePreset (const juce::String& name)
{
    const juce::Result failure = juce::Result::fail ("Could not write preset file.");

    // A name with nothing left would write the hidden ".preset", which no name loads again.
    if (sanitizePresetName (name).isEmpty())
        return failure;

    // The folder may have been removed since the plug-in was loaded.
    if (! presetDirectory.isDirectory() && ! presetDirectory.createDirectory())
        return failure;

    if (auto xml = state.copyState().createXml())
        if (xml->writeTo (getPresetFile (name)))
            return juce::Result::ok();

    return failure;
}

juce::Result PresetManager::loadPreset (const juce::String& name)
{
    juce::ValueTree tree;
    const auto read = readPreset (name, tree);
    if (read.failed())
        return read;

    sanitiseParameterTree (tree, state);
    state.replaceState (tree);
    return juce::Result::ok();
}

juce::Result PresetManager::readPreset (const juce::String& name, juce::ValueTree& tree) const
{
    const auto read = readUntrustedFile (findPresetFile (name));
    if (read.outcome == UntrustedFileRead::Outcome::notRegularFile)
        return juce::Result::fail ("Preset file does not exist.");

    const auto xml = read.outcome == UntrustedFileRead::Outcome::read
                         ? parseUntrustedXml (read.data.getData(), read.data.getSize())
                         : nullptr;
    if (xml == nullptr)
        return juce::Result::fail ("Preset file is not valid XML.");

    tree = juce::ValueTree::fromXml (*xml);
    return juce::Result::ok();
}

juce::Result PresetManager::deletePreset (const juce::String& name)
{
    // The version there now is the one asked for.
    const auto file = findPresetFile (name);
    const auto now = PresetFileStamp::of (file);
    return now.has_value() ? deletePresetFile (file, *now) : juce::Result::fail ("Preset file does not exist.");
}

juce::Result PresetManager::deletePresetFile (const juce::File& file, const PresetFileStamp& shown)
{
    const auto now = PresetFileStamp::of (file);
    if (! isInFolder (file) || ! now.has_value() || ! isRegularFile (file))
        return juce::Result::fail ("Preset file does not exist.");
    if (*now != shown)
        return juce::Result::fail ("Preset file has changed since it was shown.");

    return file.deleteFile() ? juce::Result::ok() : juce::Result::fail ("Could not delete preset file.");
}

juce::StringArray PresetManager::listPresetNames() const
{
    // Only names that load their own file: no FIFOs or devices, no name that maps elsewhere.
    juce::StringArray names;
    for (const auto& file : presetDirectory.findChildFiles (juce::File::findFiles, false, "*" + presetExtension))
        if (const auto name = nameOf (file); name.isNotEmpty() && findPresetFile (name) == file && isRegularFile (file))
            names.add (name);

    names.sort (true);
    return names;
}
} // namespace quorl::presets
