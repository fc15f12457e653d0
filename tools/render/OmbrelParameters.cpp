#include "OmbrelParameters.h"

#include "NumberText.h"
#include "ToolError.h"

#include <algorithm>
#include <cmath>

namespace quorl::render
{
namespace
{
    struct Named
    {
        const char* id;
        const char* name;
        const char* meaning;
        bool whole; // takes whole numbers only: a choice, an on/off switch or a count
    };

    constexpr Named mainParameters[] {
        { "intensity", "Intensity", "drive into the saturation", false },
        { "tone", "Tone", "tilt before the saturation: below 0 darker, above 0 brighter", false },
        { "ghost", "Ghost", "level of the ghost echo voice", false },
        { "incantation", "Incantation", "level compensation: 1 on, 0 off", true },
        { "outputTrim", "Output Trim", "output gain in dB", false },
        { "oversamplingMode", "Oversampling", "0 = 2x, 1 = 4x, 2 = 8x oversampling", true },
        { "sequencerEnabled", "Sequencer Enable", "1 gates between processed and dry signal in time with the host", true },
        { "sequencerLength", "Sequencer Length", "steps in the sequencer's pattern", true },
    };

    constexpr int numMainParameters = static_cast<int> (std::size (mainParameters));
    constexpr int numSteps = plugins::ombrel::sequencerStepCount;
    constexpr int numParameters = numMainParameters + numSteps;

    juce::String stepId (int index) { return "step" + juce::String (index); }

    float valueAt (const juce::AudioProcessorParameter& parameter, float normalised)
    {
        return static_cast<float> (parseNumber (parameter.getText (normalised, 64)).value_or (std::nan ("")));
    }
} // namespace

OmbrelParameters::OmbrelParameters (juce::AudioProcessor& plugin)
{
    // VST3 asks every plug-in for a bypass parameter; JUCE's client adds one the plug-in itself lacks.
    auto parameters = plugin.getParameters();
    parameters.removeFirstMatchingValue (plugin.getBypassParameter());

    if (parameters.size() != numParameters)
        throw ToolError { "the plug-in has " + juce::String (parameters.size()) + " parameters, not the "
                          + juce::String (numParameters) + " of Quorl Ombrel" };

    for (int index = 0; index < numParameters; ++index)
    {
        auto* parameter = parameters[index];
        const auto isStep = index >= numMainParameters;
        const auto step = index - numMainParameters;
        const juce::String id = isStep ? stepId (step) : juce::String (mainParameters[index].id);
        const juce::String name = isStep ? "Step " + juce::String (step + 1) : juce::String (mainParameters[index].name);

        if (parameter->getName (64) != name)
            throw ToolError { "parameter " + juce::String (index) + " of the plug-in is \"" + parameter->getName (64)
                              + "\", not \"" + name + "\" as in Quorl Ombrel" };

        entries.push_back ({ id, parameter, valueAt (*parameter, 0.0f), valueAt (*parameter, 1.0f),
                             valueAt (*parameter, parameter->getDefaultValue()), isStep || mainParameters[index].whole,
                             isStep ? "sequencer step " + juce::String (step + 1) + ": 1 processed, 0 dry" : juce::String (mainParameters[index].meaning) });
    }
}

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
    if (! (value >= entry.minimum && value <= entry.maximum))
        throw ToolError::usage (id + "=" + numberText (value) + " is outside " + numberText (entry.minimum) + ".."
                                + numberText (entry.maximum) + "; valid ids: " + describeIdsAndRanges());

    // A choice, a switch or a count would take a fraction as the nearest whole number it allows.
    if (entry.whole && value != std::floor (value))
    {
        juce::StringArray allowed;
        for (auto choice = entry.minimum; choice <= entry.maximum && allowed.size() <= 4; ++choice)
            allowed.add (numberText (choice));
        throw ToolError::usage (id + "=" + numberText (value) + " is not "
                                + (allowed.size() <= 4 ? "one of " + allowed.joinIntoString (", ")
                                                       : "a whole number from " + numberText (entry.minimum) + " to " + numberText (entry.maximum)));
    }

    // The plug-in's own conversion, so skewed ranges map exactly as its controls map them.
    auto& parameter = *entry.parameter;
    const auto normalised = parameter.getValueForText (numberText (value));
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

void OmbrelParameters::applyPreset (const FactoryPreset& preset)
{
    // The sound of the preset only, as the editor applies it: the step pattern stays the user's.
    set ("intensity", preset.settings.intensity);
    set ("tone", preset.settings.tone);
    set ("ghost", preset.settings.ghost);
    set ("incantation", preset.settings.incantation ? 1.0f : 0.0f);
    set ("outputTrim", preset.settings.outputTrimDb);
    set ("oversamplingMode", static_cast<float> (preset.oversamplingMode));
}

void OmbrelParameters::applyPattern (const juce::String& pattern)
{
    set ("sequencerEnabled", 1.0f);
    set ("sequencerLength", static_cast<float> (pattern.length()));

    for (int step = 0; step < numSteps; ++step)
        set (stepId (step), step < pattern.length() && pattern[step] == '1' ? 1.0f : 0.0f);
}

float OmbrelParameters::read (const juce::String& id) const
{
    const auto& parameter = *entryFor (id).parameter;
    return valueAt (parameter, parameter.getValue());
}

SequencerSettings OmbrelParameters::readSequencer() const
{
    // Thresholds and rounding as the plug-in reads them.
    SequencerSettings settings;
    settings.enabled = read ("sequencerEnabled") > 0.5f;
    settings.length = static_cast<int> (std::nearbyint (read ("sequencerLength")));
    for (int step = 0; step < numSteps; ++step)
        settings.steps[static_cast<size_t> (step)] = read (stepId (step)) > 0.5f;

    return settings;
}

juce::String OmbrelParameters::describeIdsAndRanges() const
{
    const auto range = [] (const Entry& entry) { return numberText (entry.minimum) + ".." + numberText (entry.maximum); };

    juce::StringArray parts;
    for (const auto& entry : entries)
        if (! entry.id.startsWith ("step"))
            parts.add (entry.id + " " + range (entry));

    parts.add (entries[numMainParameters].id + ".." + entries.back().id + " " + range (entries.back()));
    return parts.joinIntoString (", ");
}

juce::String OmbrelParameters::describeInFull() const
{
    juce::String text;
    text << "id                  range       default  meaning\n";
    for (const auto& entry : entries)
        text << entry.id.paddedRight (' ', 20) << (numberText (entry.minimum) + ".." + numberText (entry.maximum)).paddedRight (' ', 12)
             << numberText (entry.defaultValue).paddedRight (' ', 9) << entry.meaning << "\n";

    return text;
}
} // namespace quorl::render
