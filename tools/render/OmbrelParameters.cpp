/*
 * Maps the plug-in's parameters, which a host knows by position and name, to identifiers from a
 * catalogue, and reads and sets them in their own units. The constructor pairs the two lists and
 * records each range; the other methods work from the resulting entries. Changes go through set(),
 * which checks the value before the plug-in sees it, so presets and patterns obey the same rules
 * as single values. The entries point at parameters the plug-in owns, so the plug-in must outlive
 * this object.
 */
#include "OmbrelParameters.h"

#include "NumberText.h"
#include "ParameterLayout.h"
#include "presets/FactoryPresetSound.h"
#include "ToolError.h"

#include <algorithm>
#include <cmath>

namespace quorl::render
{
namespace
{
    using plugins::ombrel::ParameterKind;

    // Asks the plug-in to write the normalised value as text and parses that, so the result is in
    // the parameter's own units. Text that is not a plain number gives NaN.
    float valueAt (const juce::AudioProcessorParameter& parameter, float normalised)
    {
        return static_cast<float> (parseNumber (parameter.getText (normalised, 64)).value_or (std::nan ("")));
    }
} // namespace

OmbrelParameters::OmbrelParameters (juce::AudioProcessor& plugin)
{
    // VST3 asks every plug-in for a bypass parameter; JUCE's client adds one the plug-in itself lacks.
    auto parameters = plugin.getParameters();
    // Must come before the count and the positions are compared, since an extra parameter would
    // upset both.
    parameters.removeFirstMatchingValue (plugin.getBypassParameter());

    const auto& catalogue = parameterSpecs();
    if (parameters.size() != static_cast<int> (catalogue.size()))
        throw ToolError { "the plug-in has " + juce::String (parameters.size()) + " parameters, not the "
                          + juce::String (catalogue.size()) + " of Quorl Ombrel" };

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = parameters[index];
        const auto& spec = catalogue[static_cast<size_t> (index)];
        // Pairing is by position alone, so a name out of place stops everything here rather than
        // letting an identifier drive the wrong parameter.
        if (parameter->getName (64) != asText (spec.name))
            throw ToolError { "parameter " + juce::String (index) + " of the plug-in is \"" + parameter->getName (64)
                              + "\", not \"" + asText (spec.name) + "\" as in Quorl Ombrel" };

        // The range is what the plug-in itself shows at normalised 0 and 1, so no second copy of
        // the limits is kept here.
        entries.push_back ({ asText (spec.id), parameter, valueAt (*parameter, 0.0f), valueAt (*parameter, 1.0f),
                             valueAt (*parameter, parameter->getDefaultValue()), spec.kind, asText (spec.meaning) });
    }
}

// Answers quietly for an unknown id, where entryFor throws.
bool OmbrelParameters::has (const juce::String& id) const
{
    return std::any_of (entries.begin(), entries.end(), [&] (const Entry& entry) { return entry.id == id; });
}

const OmbrelParameters::Entry& OmbrelParameters::entryFor (const juce::String& id) const
{
    for (const auto& entry : entries)
        if (entry.id == id)
            return entry;

    throw ToolError::usage ("unknown parameter id \"" + id + "\"; valid ids: " + describeIdsAndRanges());
}

void OmbrelParameters::set (const juce::String& id, float value)
{
    const auto& entry = entryFor (id);
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
    if (! (value >= entry.minimum && value <= entry.maximum))
        throw ToolError::usage (id + "=" + numberText (value) + " is outside " + numberText (entry.minimum) + ".."
                                + numberText (entry.maximum) + "; valid ids: " + describeIdsAndRanges());

    // A choice, a switch or a count would take a fraction as the nearest whole number it allows.
    if (entry.kind != ParameterKind::continuous && value != std::floor (value))
    {
        // Whole steps from minimum to maximum: a range of 0..2 lists "0, 1, 2".
        juce::StringArray allowed;
        for (auto choice = entry.minimum; choice <= entry.maximum; ++choice)
            allowed.add (numberText (choice));
        throw ToolError::usage (id + "=" + numberText (value) + " is not "
                                + (entry.kind == ParameterKind::count
                                       ? "a whole number from " + numberText (entry.minimum) + " to " + numberText (entry.maximum)
                                       : "one of " + allowed.joinIntoString (", ")));
    }

    // The plug-in's own conversion, so skewed ranges map exactly as its controls map them.
    auto& parameter = *entry.parameter;
    const auto normalised = parameter.getValueForText (numberText (value));
    // The gesture brackets the change so that a host sees one complete edit.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

void OmbrelParameters::applyPreset (const FactoryPreset& preset)
{
    // The sound of the preset only, as the editor applies it: the step pattern stays the user's.
    for (const auto& [id, value] : presets::factoryPresetSound (preset))
        set (asText (id), value);
}

// The pattern "1010" sets length 4, lights steps 0 and 2 and turns the others off. Steps beyond
// the text are written too, so nothing of an earlier pattern remains lit.
void OmbrelParameters::applyPattern (const juce::String& pattern)
{
    set ("sequencerEnabled", 1.0f);
    set ("sequencerLength", static_cast<float> (pattern.length()));

    for (int step = 0; step < numSequencerSteps; ++step)
        set (stepParameterId (step), step < pattern.length() && pattern[step] == '1' ? 1.0f : 0.0f);
}

float OmbrelParameters::read (const juce::String& id) const
{
    // The reverse of set(): the current normalised value goes through the plug-in's text back to
    // its own units.
    const auto& parameter = *entryFor (id).parameter;
    return valueAt (parameter, parameter.getValue());
}

SequencerSettings OmbrelParameters::readSequencer() const
{
    // Thresholds and rounding as the plug-in reads them.
    SequencerSettings settings;
    settings.enabled = readsAsOn (read ("sequencerEnabled"));
    settings.length = readsAsWhole (read ("sequencerLength"));
    for (int step = 0; step < numSequencerSteps; ++step)
        settings.steps[static_cast<size_t> (step)] = readsAsOn (read (stepParameterId (step)));

    return settings;
}

// The main parameters are listed one by one and the rest folded into a single span such as
// "step0..step31 0..1". That relies on the steps coming last in the catalogue and sharing the last
// one's range.
juce::String OmbrelParameters::describeIdsAndRanges() const
{
    const auto range = [] (const Entry& entry) { return numberText (entry.minimum) + ".." + numberText (entry.maximum); };

    juce::StringArray parts;
    for (int i = 0; i < plugins::ombrel::numMainParameters; ++i)
        parts.add (entries[static_cast<size_t> (i)].id + " " + range (entries[static_cast<size_t> (i)]));

    parts.add (entries[plugins::ombrel::numMainParameters].id + ".." + entries.back().id + " " + range (entries.back()));
    return parts.joinIntoString (", ");
}

juce::String OmbrelParameters::describeInFull() const
{
    juce::String text;
    text << "id                  range       default  meaning\n";
    // The padding of 20, 12 and 9 matches the column widths in the heading line above.
    for (const auto& entry : entries)
        text << entry.id.paddedRight (' ', 20) << (numberText (entry.minimum) + ".." + numberText (entry.maximum)).paddedRight (' ', 12)
             << numberText (entry.defaultValue).paddedRight (' ', 9) << entry.meaning << "\n";

    return text;
}
} // namespace quorl::render
