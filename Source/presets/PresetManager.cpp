#include "PresetManager.h"

#include "../ParameterTreeSanitiser.h"
#include "../UntrustedXml.h"

namespace quorl::presets
{
namespace
{
    const juce::String presetExtension { ".preset" };
    const juce::String allowedCharacters { "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_ " };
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

juce::Result PresetManager::savePreset (const juce::String& name)
{
    const auto file = getPresetFile (name);

    // The folder may have gone since the plug-in was loaded.
    if (! presetDirectory.isDirectory())
        presetDirectory.createDirectory();

    if (auto xml = state.copyState().createXml())
        if (xml->writeTo (file))
            return juce::Result::ok();

    return juce::Result::fail ("Could not write preset file.");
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
    const auto file = getPresetFile (name);
    if (! file.existsAsFile())
        return juce::Result::fail ("Preset file does not exist.");

    juce::MemoryBlock data;
    const auto xml = file.loadFileAsData (data) ? parseUntrustedXml (data.getData(), data.getSize()) : nullptr;
    if (xml == nullptr)
        return juce::Result::fail ("Preset file is not valid XML.");

    tree = juce::ValueTree::fromXml (*xml);
    return juce::Result::ok();
}

juce::Result PresetManager::deletePreset (const juce::String& name)
{
    const auto file = getPresetFile (name);
    if (! file.existsAsFile())
        return juce::Result::fail ("Preset file does not exist.");

    return file.deleteFile() ? juce::Result::ok() : juce::Result::fail ("Could not delete preset file.");
}

juce::StringArray PresetManager::listPresetNames() const
{
    juce::StringArray names;
    for (const auto& file : presetDirectory.findChildFiles (juce::File::findFiles, false, "*" + presetExtension))
        names.add (file.getFileNameWithoutExtension());

    names.sort (true);
    return names;
}
} // namespace quorl::presets
