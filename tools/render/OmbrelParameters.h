#pragma once

#include "FactoryPresetNames.h"
#include "dsp/ParameterCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace quorl::render
{
struct SequencerSettings
{
    bool enabled = false;
    int length = 16;
    std::array<bool, plugins::ombrel::sequencerStepCount> steps {};
};

/** The hosted plug-in's 40 parameters, addressed by identifier and set in their own units through the
    plug-in's own text-to-value conversion, each change one gesture as an editor or a DAW makes it. A
    host sees names, not identifiers, so the identifiers follow the plug-in's parameter order and the
    names are checked against it. */
class OmbrelParameters
{
public:
    /** Throws a ToolError when the plug-in does not present the Quorl Ombrel parameters. */
    explicit OmbrelParameters (juce::AudioProcessor& plugin);

    /** Throws a usage error for an unknown id, a value outside the parameter's range, or a fraction
        for a parameter of whole numbers (a choice, a switch, a count), naming the values it takes. */
    void set (const juce::String& id, float value);

    /** The preset's sound, as the editor sets it. */
    void applyPreset (const FactoryPreset& preset);

    /** Sequencer on, its length the pattern's, step i lit where character i is '1', the rest off. */
    void applyPattern (const juce::String& pattern);

    SequencerSettings readSequencer() const;

    bool has (const juce::String& id) const;
    int size() const noexcept { return static_cast<int> (entries.size()); }

    /** "intensity 0..1, tone -1..1, ..., step0..step31 0..1". */
    juce::String describeIdsAndRanges() const;

    /** One line per parameter: id, range, default and what it does, as --list-parameters prints. */
    juce::String describeInFull() const;

private:
    struct Entry
    {
        juce::String id;
        juce::AudioProcessorParameter* parameter = nullptr;
        float minimum = 0.0f;
        float maximum = 1.0f;
        float defaultValue = 0.0f;
        plugins::ombrel::ParameterKind kind = plugins::ombrel::ParameterKind::continuous;
        juce::String meaning;
    };

    const Entry& entryFor (const juce::String& id) const;
    float read (const juce::String& id) const;

    std::vector<Entry> entries;
};
} // namespace quorl::render
