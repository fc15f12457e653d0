#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace quorl::render
{
/** What one run of ombrel-render is asked to do, as read from its command line. */
struct RenderOptions
{
    juce::File input;
    bool demo = false;
    juce::File output;
    bool floatOutput = false;

    juce::String preset;
    std::vector<std::pair<juce::String, float>> assignments; // --set id=value, in the order given
    juce::String pattern;
    std::optional<juce::File> state;
    std::optional<juce::File> saveState;

    double beatsPerMinute = 120.0;
    int blockSize = 512;

    std::optional<juce::File> plot;
    std::optional<juce::File> editorPicture;
    std::optional<juce::File> bundle;

    bool showHelp = false;
};

/** Reads the arguments after the program name. Relative paths are taken from the current folder.
    Throws a usage ToolError for anything malformed. */
RenderOptions parseRenderOptions (const juce::StringArray& arguments);

juce::String renderUsage();
} // namespace quorl::render
