// ombrel-presets: writes the factory presets as the files hosts' preset browsers read, from the
// plug-in's own processor and factory table.
//   ombrel-presets vst3 FOLDER      one "<name>.vstpreset" per factory preset
//   ombrel-presets lv2 BUNDLE       presets.ttl and manifest entries in a built .lv2 bundle, whose
//                                   description it rids of the framework's empty author links

#include "FactoryStates.h"
#include "Lv2PresetFiles.h"
#include "VstPresetFile.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "ombrel-presets: " << message << std::endl;
    return 1;
}

int writeVst3Presets (const juce::File& folder)
{
    if (! folder.createDirectory())
        return fail ("cannot create " + folder.getFullPathName());

    // The folder is the build's own: a renamed preset must not leave its old file behind.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.vstpreset"))
        entry.getFile().deleteFile();

    const auto classId = quorl::presetfiles::componentClassId();
    for (const auto& state : quorl::presetfiles::makeFactoryStates())
    {
        const auto file = folder.getChildFile (state.name + ".vstpreset");
        const auto bytes = quorl::presetfiles::makeVstPresetFile (
            classId, quorl::presetfiles::frameAsVst3ComponentState (state.processorState));
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            return fail ("cannot write " + file.getFullPathName());
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray arguments (argv + 1, argc - 1);

    if (arguments.size() == 2 && arguments[0] == "vst3")
        return writeVst3Presets (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]));

    if (arguments.size() == 2 && arguments[0] == "lv2")
    {
        const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]);
        auto error = quorl::presetfiles::addPresetsToLv2Bundle (bundle, quorl::presetfiles::makeFactoryStates());
        if (error.isEmpty())
            error = quorl::presetfiles::dropEmptyAuthorLinks (bundle);
        if (error.isEmpty())
            error = quorl::presetfiles::declareControlPorts (bundle);
        return error.isEmpty() ? 0 : fail (error);
    }

    return fail ("usage: ombrel-presets vst3 FOLDER | ombrel-presets lv2 BUNDLE");
}
