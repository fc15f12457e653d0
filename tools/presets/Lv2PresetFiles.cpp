/*
 * Edits the Turtle files of an LV2 bundle after the framework has written them. dsp.ttl loses its
 * empty author links and gains one control port for each parameter, while the presets go into
 * presets.ttl and are announced in manifest.ttl. The edits match exact text, tabs included, so
 * they depend on the framework's formatting. Ports and preset values both take their symbols from
 * the parameter catalogue, which is how a host matches them. The public editing functions return
 * an empty string on success and the reason otherwise.
 */
#include "Lv2PresetFiles.h"

#include "ParameterLayout.h"

namespace quorl::presetfiles
{
namespace
{
    // Also the place where a later run cuts off the block added before. If this text changes, a
    // manifest written with the old one keeps its old block.
    constexpr auto manifestMarker = "# The plug-in's class and its factory presets, added after the framework wrote its entries.";

    constexpr auto prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

    // Six decimals, then the trailing zeros and a bare point removed: 0.5 goes from "0.500000" to
    // "0.5", 10 from "10.000000" through "10." to "10". The point stops the first trim, so the
    // zero of 10 survives.
    juce::String number (float value) { return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

    juce::String controlPort (const plugins::ombrel::ParameterRow& spec, int index)
    {
        using plugins::ombrel::ParameterKind;
        juce::String port;
        // Begins by closing the port before it and leaves its own bracket open. The text is thus
        // only valid between an open port and a closing bracket.
        port << "\t] , [\n"
             << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
             << "\t\tlv2:index " << index << " ;\n"
             << "\t\tlv2:symbol \"" << asText (spec.id) << "\" ;\n"
             << "\t\tlv2:name \"" << asText (spec.name) << "\" ;\n"
             << "\t\tlv2:default " << number (spec.defaultValue) << " ;\n"
             << "\t\tlv2:minimum " << number (spec.minValue) << " ;\n"
             << "\t\tlv2:maximum " << number (spec.maxValue) << " ;\n";
        if (spec.kind == ParameterKind::onOff)
            port << "\t\tlv2:portProperty lv2:toggled ;\n";
        else if (spec.kind == ParameterKind::count)
            port << "\t\tlv2:portProperty lv2:integer ;\n";
        else if (spec.kind == ParameterKind::choice)
        {
            port << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n\t\tlv2:scalePoint";
            // A range of 1 to 3 gives three scale points with the values 1, 2 and 3, labelled by
            // choices 0, 1 and 2. `choices` must hold that many entries.
            for (int choice = 0; choice <= static_cast<int> (spec.maxValue - spec.minValue); ++choice)
                port << (choice == 0 ? " [ " : " , [ ") << "rdfs:label \"" << asText (spec.choices[static_cast<size_t> (choice)])
                     << "\" ; rdf:value " << number (spec.minValue + static_cast<float> (choice)) << " ]";
            port << " ;\n";
        }
        return port;
    }

    /** The lines from `head` down to the first that ends the list it opens, dropped. */
    void dropList (juce::StringArray& lines, const juce::String& head)
    {
        const auto start = lines.indexOf (head);
        if (start < 0)
            return;
        auto end = start + 1;
        // The search starts below the head, and the line ending in " ;" is removed as well. With
        // the head at 10 and the end at 13, four lines go.
        while (end < lines.size() && ! lines[end].endsWith (" ;"))
            ++end;
        lines.removeRange (start, end - start + 1);
    }

    // The key under which the framework's LV2 client stores and restores the whole state, as text.
    const juce::String stateKey = JucePlugin_LV2URI ":StateString";

    juce::String presetHead (const FactoryState& state)
    {
        // The statement is left open after the label, so that presets.ttl can go on with the
        // values and the manifest with a link. Sharing the head keeps the URI the same in both
        // files.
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
            // Each paragraph keeps its blank line, so the kept ones join up unchanged. "A\n\nB"
            // splits into "A\n\n" and "B"; without a further blank line the rest is the last
            // paragraph and the loop ends.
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
    // A missing file loads as empty text, so it ends up here too.
    if (lines.isEmpty())
        return "no dsp.ttl in " + bundle.getFullPathName();

    lines.removeString ("\t\tfoaf:homepage <> ;");
    lines.removeString ("\t\tfoaf:mbox <> ;");
    if (! description.replaceWithText (lines.joinIntoString ("\n"), false, false, "\n"))
        return "cannot write " + description.getFullPathName();

    return {};
}

juce::String declareControlPorts (const juce::File& bundle)
{
    const auto description = bundle.getChildFile ("dsp.ttl");
    auto lines = juce::StringArray::fromLines (description.loadFileAsString());
    dropList (lines, "\tpatch:writable");
    dropList (lines, "\tpatch:readable");

    // After the framework's own ports, the last of which closes the plug-in's port list.
    auto text = lines.joinIntoString ("\n");
    const auto& catalogue = parameterSpecs();
    // Looking for the first parameter is enough, as the ports are all written in one go.
    if (text.contains ("lv2:symbol \"" + asText (catalogue.front().id) + "\""))
        return {}; // declared by an earlier run on the same file
    const juce::String lastPortEnd = "\t] ;\n\topts:supportedOption";
    // The anchor must occur exactly once: the replacement below would insert the ports at every
    // match.
    if (text.indexOf (lastPortEnd) < 0 || text.indexOf (lastPortEnd) != text.lastIndexOf (lastPortEnd))
        return "dsp.ttl in " + bundle.getFullPathName() + " does not end its port list as expected";
    // The next free index is the highest one found plus one. With framework ports 0 to 3 this
    // becomes 4, and the parameters continue with 4, 5 and so on.
    int frameworkPorts = 0;
    for (const auto& line : lines)
        if (line.trim().startsWith ("lv2:index "))
            frameworkPorts = juce::jmax (frameworkPorts, line.trim().fromFirstOccurrenceOf (" ", false, false).getIntValue() + 1);

    juce::String ports;
    for (size_t i = 0; i < catalogue.size(); ++i)
        ports << controlPort (catalogue[i], frameworkPorts + static_cast<int> (i));
    // The first new port closes the framework's last one, and the anchor, put back behind the
    // ports, closes the last new port.
    text = text.replace (lastPortEnd, ports + lastPortEnd);
    // The scale points use rdf:value, which needs this prefix. The check comes before the write,
    // so a failure leaves the file as it was.
    if (! text.contains ("@prefix rdf:"))
        return "dsp.ttl in " + bundle.getFullPathName() + " has no rdf prefix";

    if (! description.replaceWithText (text, false, false, "\n"))
        return "cannot write " + description.getFullPathName();
    return {};
}

juce::String lv2PresetUri (const juce::String& presetName)
{
    // "Warm Tape 2!" becomes "warm-tape-2". Names that differ only in case or punctuation get the
    // same URI, so preset names have to differ in letters or digits.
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
    // The prefixes are repeated so that the added block doesn't depend on which ones the framework
    // declared; Turtle allows declaring a prefix again.
    entries << "\n" << manifestMarker << "\n" << prefixes;
    // The framework calls every effect just lv2:Plugin; hosts file a saturator with the distortions.
    entries << "\n<" JucePlugin_LV2URI "> a lv2:DistortionPlugin .\n";
    for (const auto& state : states)
    {
        presets << "\n" << presetHead (state) << "\tlv2:port";
        const auto& catalogue = parameterSpecs();
        // values[i] belongs to catalogue[i] because both follow the catalogue's order. The shorter
        // of the two sets the end.
        for (size_t i = 0; i < catalogue.size() && i < state.values.size(); ++i)
            presets << (i == 0 ? " [\n" : " , [\n") << "\t\tlv2:symbol \"" << asText (catalogue[i].id) << "\" ;\n"
                    << "\t\tpset:value " << number (state.values[i]) << "\n\t]";
        // Besides the port values, the preset carries the whole state as Base64 text under the key
        // the framework's client reads.
        presets << " ;\n"
                << "\tstate:state [\n"
                << "\t\t<" << stateKey << "> \"" << state.processorState.toBase64Encoding() << "\"\n"
                << "\t] .\n";
        entries << "\n" << presetHead (state) << "\trdfs:seeAlso <presets.ttl> .\n";
    }

    // Without a marker the whole manifest is kept. With one, the text from the newline before it
    // onwards is dropped, so a repeated run replaces the added block and doesn't append a second.
    const auto frameworkPart = withoutProgramPresets (
        manifest.loadFileAsString().upToFirstOccurrenceOf (juce::String ("\n") + manifestMarker, false, false));
    // presets.ttl is written first, and if that fails the manifest is not touched, so it gains no
    // links to a file that could not be written.
    if (! bundle.getChildFile ("presets.ttl").replaceWithText (presets, false, false, "\n")
        || ! manifest.replaceWithText (frameworkPart + entries, false, false, "\n"))
        return "cannot write the presets into " + bundle.getFullPathName();

    return {};
}
} // namespace quorl::presetfiles
