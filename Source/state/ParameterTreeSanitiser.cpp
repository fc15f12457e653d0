/*
 * Repairs a parameter tree in place, in two passes: the first corrects values of children that
 * name a known parameter, the second appends children for parameters the tree lacks. Both fall
 * back on the parameter's present value, so this has to run before replaceState, as loadPreset
 * does.
 */
#include "ParameterTreeSanitiser.h"

#include "LocaleFreeNumber.h"

#include <cmath>
#include <optional>

namespace quorl
{
namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    // Numeric values skip the text route; text, as read from XML, is trimmed and must be a number
    // as a whole.
    std::optional<double> parseFiniteNumber (const juce::var& value)
    {
        if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        {
            const auto number = static_cast<double> (value);
            return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
        }

        const auto text = value.toString().trim();
        if (text.isEmpty())
            return std::nullopt;

        return parseLocaleFreeNumber (text.toStdString());
    }

    float currentValue (const juce::RangedAudioParameter& parameter)
    {
        // getValue is normalised to 0..1, while the tree holds values in the parameter's own
        // units.
        return parameter.convertFrom0to1 (parameter.getValue());
    }
} // namespace

void sanitiseParameterTree (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    // A ValueTree is a handle to shared data, so setting a property on this copy changes the tree
    // itself.
    for (auto child : tree)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
            state.getParameter (child.getProperty (idProperty).toString()));

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto parsed = parseFiniteNumber (child.getProperty (valueProperty));
        // Clamped as a double before narrowing: 1e300 becomes the range's end instead of
        // overflowing a float.
        const auto safe = parsed.has_value()
                              ? static_cast<float> (juce::jlimit (static_cast<double> (range.start),
                                                                 static_cast<double> (range.end),
                                                                 *parsed))
                              : currentValue (*parameter);

        // Text such as "0.5" stays as written, but 0.1 has no exact float and is rewritten.
        if (! parsed.has_value() || static_cast<double> (safe) != *parsed)
            child.setProperty (valueProperty, safe, nullptr);
    }

    juce::StringArray missing;
    // A child with the id but no value counts as present, so none is appended for it.
    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! tree.getChildWithProperty (idProperty, ranged->getParameterID()).isValid())
                missing.add (ranged->getParameterID());

    missing.sort (false);
    for (const auto& id : missing)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, currentValue (*dynamic_cast<juce::RangedAudioParameter*> (state.getParameter (id))), nullptr);
        tree.appendChild (child, nullptr);
    }
}
} // namespace quorl
