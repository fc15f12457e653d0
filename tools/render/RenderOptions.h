#pragma once

#include <sys/types.h>

#include "PathArgument.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorl::render
{
/** What one run of ombrel-render is asked to do, as read from its command line. */
struct RenderOptions
{
    std::vector<PathArgument> inputs; // several make a batch
    bool demo = false;
    std::optional<PathArgument> output;    // one input's output, set to its default when not given
    std::optional<std::string> outputFolder; // a batch's outputs go here, else beside each input
    juce::String bits;                      // "16", "24" or "32f"; empty: 24

    juce::String preset;
    std::vector<std::pair<juce::String, float>> assignments; // --set id=value, in the order given
    juce::String pattern;
    std::optional<std::string> state;
    std::optional<PathArgument> saveState;

    double beatsPerMinute = 120.0;
    double tailSeconds = 0.0; // silence rendered after the input
    int blockSize = 512;

    std::optional<PathArgument> plot;
    std::optional<PathArgument> editorPicture;
    std::optional<juce::File> bundle;

    int jobs = 0; // parallel renders in a batch; 0: one per core
    bool listed = false;       // the inputs came from --files-from: a batch, however many (none too)
    bool skipExisting = false; // inputs whose output is there are left alone
    std::optional<PathArgument> report; // one tab-separated line per file of the batch
    bool quiet = false;
    bool ignoreLength = false; // a WAV cut short is rendered as far as it goes
    bool batchRow = false; // one file of a batch: the summary is that file's row of the table
    pid_t batchParent = 0; // and the batch it belongs to, which it does not outlive

    bool showHelp = false;
    bool showVersion = false;
    bool listParameters = false;

    /** The sound settings as given, byte for byte, for each file of a batch to be rendered with. */
    std::vector<std::string> settingsArguments;

    bool isBatch() const { return inputs.size() > 1 || outputFolder.has_value() || listed; }
};

/** Reads the arguments after the program name. Relative paths are taken from the current folder.
    Throws a usage ToolError for anything malformed. */
RenderOptions parseRenderOptions (const std::vector<std::string>& arguments);

/** Where a batch renders `input`: <name>-ombrel.<ext> in the output folder, or beside the input. */
PathArgument batchOutputFor (const RenderOptions& options, const PathArgument& input);

juce::String renderUsage();
} // namespace quorl::render
