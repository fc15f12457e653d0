#include "Lv2PresetFiles.h"

namespace quorl::presetfiles
{
namespace
{
    constexpr auto manifestMarker = "# The plug-in's class and its factory presets, added after the framework wrote its entries.";

    constexpr auto prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

    // The key under which the framework's LV2 client stores and restores the whole state, as text.
    const juce::String stateKey = JucePlugin_LV2URI ":StateString";

    juce::String presetHead (const FactoryState& state)
    {
        return "<" + lv2PresetUri (state.name) + ">\n"
               "\ta pset:Preset ;\n"
               "\tlv2:appliesTo <" JucePlugin_LV2URI "> ;\n"
               "\trdfs:label \"" + state.name + "\" ;\n";
    }

    // The framework lists each of the processor's programs as a preset; its one program, "Default",
    // only exists because VST3 hosts need a name, and restores nothing. The entries are paragraphs
    // of their own.
    juce::String withoutProgramPresets (const juce::String& frameworkManifest)
    {
        juce::String kept;
        for (auto rest = frameworkManifest; rest.isNotEmpty();)
        {
            const auto end = rest.indexOf ("\n\n");
            const auto paragraph = end < 0 ? rest : rest.substring (0, end + 2);
            rest = end < 0 ? juce::String() : rest.substring (end + 2);
            if (! paragraph.contains ("\ta pset:Preset ;"))
                kept << paragraph;
        }
        return kept;
    }
} // namespace

juce::String dropEmptyAuthorLinks (const juce::File& bundle)
{
    const auto description = bundle.getChildFile ("dsp.ttl");
    auto lines = juce::StringArray::fromLines (description.loadFileAsString());
    if (lines.isEmpty())
        return "no dsp.ttl in " + bundle.getFullPathName();

    lines.removeString ("\t\tfoaf:homepage <> ;");
    lines.removeString ("\t\tfoaf:mbox <> ;");
    if (! description.replaceWithText (lines.joinIntoString ("\n"), false, false, "\n"))
        return "cannot write " + description.getFullPathName();

    return {};
}

juce::String lv2PresetUri (const juce::String& presetName)
{
    const auto words = juce::StringArray::fromTokens (presetName.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 "),
                                                      " ", "");
    return JucePlugin_LV2URI ":preset:" + words.joinIntoString ("-");
}

juce::String addPresetsToLv2Bundle (const juce::File& bundle, const std::vector<FactoryState>& states)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    if (! manifest.existsAsFile())
        return "no manifest.ttl in " + bundle.getFullPathName();

    juce::String presets (prefixes);
    juce::String entries;
    entries << "\n" << manifestMarker << "\n" << prefixes;
    // The framework calls every effect just lv2:Plugin; hosts file a saturator with the distortions.
    entries << "\n<" JucePlugin_LV2URI "> a lv2:DistortionPlugin .\n";
    for (const auto& state : states)
    {
        presets << "\n" << presetHead (state)
                << "\tstate:state [\n"
                << "\t\t<" << stateKey << "> \"" << state.processorState.toBase64Encoding() << "\"\n"
                << "\t] .\n";
        entries << "\n" << presetHead (state) << "\trdfs:seeAlso <presets.ttl> .\n";
    }

    const auto frameworkPart = withoutProgramPresets (
        manifest.loadFileAsString().upToFirstOccurrenceOf (juce::String ("\n") + manifestMarker, false, false));
    if (! bundle.getChildFile ("presets.ttl").replaceWithText (presets, false, false, "\n")
        || ! manifest.replaceWithText (frameworkPart + entries, false, false, "\n"))
        return "cannot write the presets into " + bundle.getFullPathName();

    return {};
}
} // namespace quorl::presetfiles
