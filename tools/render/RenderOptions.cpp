/*
 * Turns the command line into one RenderOptions and holds the usage text. parseRenderOptions works
 * in two passes: a loop reads each argument into a field or a local variable, then the checks
 * after it settle what depends on the whole line, such as whether -o names a file or a folder.
 * Values go through small readers that either return a checked value or throw a ToolError, so no
 * half-read options are returned. Settings meant for each file of a batch are also recorded as raw
 * arguments while they are read. A batch returns without a single output path; one render gets its
 * output path and format checked last.
 */
#include "RenderOptions.h"

#include "AudioInput.h"
#include "AudioOutput.h"
#include "FactoryPresetNames.h"
#include "NumberText.h"
#include "ReadToEnd.h"
#include "StandardStreams.h"
#include "ToolError.h"
#include "dsp/SequencerSteps.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorl::render
{
namespace
{
    // Both ends are allowed in patternFrom. The longest comes from the sequencer's own step count,
    // so the parser follows a change there, while the usage text spells its range out by hand.
    constexpr int shortestPattern = 4;
    constexpr int longestPattern = plugins::ombrel::sequencerStepCount;

    /** A value as a message repeats it: a 30,000-character argument is cut, not printed whole. */
    juce::String shown (const juce::String& text)
    {
        // Counted in characters: a text of 40 is repeated whole, one of 41 becomes its first 40
        // and three dots.
        constexpr int longest = 40;
        return text.length() <= longest ? text : text.substring (0, longest) + "...";
    }

    // Both limits are allowed values. The option's name is passed in only for the message, so
    // callers give it as the user should see it.
    double numberBetween (const juce::String& option, const juce::String& text, double minimum, double maximum)
    {
        // An empty result means the text is no number. It has to be tested before the value is
        // read, which the order of the || below ensures.
        const auto value = parseNumber (text);
        if (! value.has_value() || *value < minimum || *value > maximum)
            throw ToolError::usage (option + " " + shown (text) + ": expected a number from " + numberText (static_cast<float> (minimum))
                                    + " to " + numberText (static_cast<float> (maximum)));

        return *value;
    }

    // The range is checked first, by numberBetween, so the final cast cannot overflow an int. With
    // limits 1 and 256, 300 is refused for its range and 8.5 for its fraction.
    int wholeNumberBetween (const juce::String& option, const juce::String& text, int minimum, int maximum)
    {
        const auto value = numberBetween (option, text, minimum, maximum);
        if (value != std::floor (value))
            throw ToolError::usage (option + " " + shown (text) + ": expected a whole number");
        return static_cast<int> (value);
    }

    // Splits at the first equals sign: "intensity=0.8" gives the id "intensity" and 0.8. Whether
    // the plug-in has a parameter of that id is not asked here.
    std::pair<juce::String, float> assignmentFrom (const juce::String& text)
    {
        // Without an equals sign this is the whole text, not an empty one, so the check below
        // tests for the sign itself as well as for an empty id. Spaces around the id are dropped.
        const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = parseNumber (text.fromFirstOccurrenceOf ("=", false, false));

        if (! text.contains ("=") || id.isEmpty() || ! value.has_value())
            throw ToolError::usage ("--set " + shown (text) + ": expected id=number, e.g. --set intensity=0.8");

        return { id, static_cast<float> (*value) };
    }

    // Returns the text unchanged; each character is one step, so the length is the number of
    // steps. The length test is also what refuses an empty pattern.
    juce::String patternFrom (const juce::String& text)
    {
        if (text.length() < shortestPattern || text.length() > longestPattern || ! text.containsOnly ("01"))
            throw ToolError::usage ("--pattern " + shown (text) + ": expected " + juce::String (shortestPattern) + " to "
                                    + juce::String (longestPattern) + " steps of 0 and 1, e.g. 1011001110100110");

        return text;
    }

    /** The input's own container when the tool writes it, else WAV. */
    std::string outputExtensionFor (const PathArgument& input)
    {
        const auto extension = extensionOf (fileNameOf (input.path));
        return writesExtension (extension) ? extension : std::string (".wav");
    }

    // Searching backwards from position 0 can match only at the very beginning, so the rest of the
    // text is not scanned.
    bool startsWith (const std::string& text, const char* start) { return text.rfind (start, 0) == 0; }

    /** A user's preset file given where a factory preset's name goes. */
    bool namesAFile (const std::string& text)
    {
        // Serves only to add a hint to the message for an unknown preset. A name ending in
        // .preset, in upper or lower case, counts even when no such file exists; any other name
        // must be an existing regular file, or a link to one.
        struct stat info {};
        return juce::String (printable (text)).endsWithIgnoreCase (".preset") || (stat (text.c_str(), &info) == 0 && S_ISREG (info.st_mode));
    }

    /** The names in a list of files, one a line or, with `nullSeparated`, ended by NUL bytes as
        find -print0 writes them; empty names are none. Taken as the bytes they are. */
    std::vector<std::string> namesIn (const std::string& list, bool nullSeparated)
    {
        std::vector<std::string> names;
        const auto separator = nullSeparated ? '\0' : '\n';
        // The last name needs no separator after it: when none is found, the end is the size of
        // the list. "a", two newlines and "b" give a from 0 to 1, nothing at 2, then b from 3 to
        // 4, and start becomes 5, which ends the loop.
        for (size_t start = 0; start < list.size();)
        {
            const auto end = std::min (list.find (separator, start), list.size());
            if (end > start)
                names.push_back (list.substr (start, end - start));
            start = end + 1;
        }
        return names;
    }

    /** The whole of a list of files, from a file or standard input ("-"). */
    std::string readList (const PathArgument& from)
    {
        const auto name = from.describe (true);
        // Descriptor numbers are reused, so when standard input was closed, 0 may by now belong to
        // another file, which would be read as the list. This is tested before anything is read.
        if (from.standardStream && standard_streams::wasClosed (0))
            throw ToolError::about (name, "Bad file descriptor");
        // O_CLOEXEC keeps the descriptor from passing to a program started while the list is being
        // read.
        const auto fd = from.standardStream ? 0 : open (from.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw ToolError::about (name, "cannot be read (" + juce::String (std::strerror (errno)) + ")");
        auto list = readToEnd (fd);
        // close may change errno, so the reason for a failed read is kept before the descriptor is
        // closed. Both the close and the message below rely on this order.
        const auto failure = errno;
        if (fd != 0)
            close (fd);
        if (! list.has_value())
            throw ToolError::about (name, "cannot be read (" + juce::String (std::strerror (failure)) + ")");
        return *list;
    }

    /** Which share of a list this run takes: "K/N" (the K-th of N, counted from 1), or "slurm" for
        the task's own share of the Slurm job array it runs in. */
    std::pair<int, int> shareFrom (const std::string& text)
    {
        // Slurm describes a task by its id, the lowest id, the number of tasks and the step
        // between ids; these are turned into the same K and N that "K/N" gives. With ids 10 to 50
        // in steps of 10, task 30 has index (30 - 10) / 10 = 2 of 5, so it takes share 3/5.
        if (text == "slurm")
        {
            const auto variable = [] (const char* name) -> std::optional<long long>
            {
                // A variable that is not set, is no number or has a fraction all come out as no
                // value, so the caller has one case to handle.
                const auto* value = std::getenv (name);
                const auto number = value != nullptr ? parseNumber (value) : std::nullopt;
                return number.has_value() && *number == std::floor (*number) ? std::optional<long long> (static_cast<long long> (*number)) : std::nullopt;
            };
            const auto id = variable ("SLURM_ARRAY_TASK_ID"), first = variable ("SLURM_ARRAY_TASK_MIN"),
                       count = variable ("SLURM_ARRAY_TASK_COUNT"), step = variable ("SLURM_ARRAY_TASK_STEP");
            if (! id || ! first || ! count)
                throw ToolError::usage ("--shard slurm: not a task of a Slurm job array (SLURM_ARRAY_TASK_ID, _MIN and _COUNT are not all set)");
            // A step that is missing, zero or negative counts as 1, which also keeps the division
            // below from dividing by zero.
            const auto stride = step.value_or (1) > 0 ? step.value_or (1) : 1;
            const auto index = (*id - *first) / stride;
            // An id outside the evenly spaced run would otherwise give a share beyond N. With
            // lowest id 1, step 1 and 3 tasks, id 9 has index 8 and is refused.
            if (*count < 1 || index < 0 || index >= *count)
                throw ToolError::usage ("--shard slurm: task " + juce::String (*id) + " is not one of the array's " + juce::String (*count));
            return { static_cast<int> (index + 1), static_cast<int> (*count) };
        }

        // Without a slash both halves stay empty and fall into the same refusal as halves that are
        // no numbers.
        const auto slash = text.find ('/');
        const auto share = slash != std::string::npos ? parseNumber (text.substr (0, slash)) : std::nullopt;
        const auto shares = slash != std::string::npos ? parseNumber (text.substr (slash + 1)) : std::nullopt;
        // The limit of a million shares, with K no larger than N, keeps both casts below within an
        // int. K counts from 1, so 0/4 and 5/4 are refused while 4/4 is the last share.
        if (! share || ! shares || *share != std::floor (*share) || *shares != std::floor (*shares) || *shares < 1 || *shares > 1.0e6
            || *share < 1 || *share > *shares)
            throw ToolError::usage ("--shard " + shown (printable (text)) + ": expected K/N, the K-th of N shares (1 <= K <= N), or slurm");
        return { static_cast<int> (*share), static_cast<int> (*shares) };
    }

    /** Every long option a user may give; the batch's own "--batch-row" is not one to complete. */
    constexpr const char* longOptions[] { "--help",     "--version", "--list-parameters", "--quiet", "--demo",  "--output",
                                          "--output-dir", "--jobs",  "--float", "--ignore-length",  "--bits",     "--preset", "--set",
                                          "--pattern",  "--state",   "--save-state", "--tempo", "--tail",  "--block",
                                          "--plot",     "--editor-png", "--bundle", "--files-from", "--null", "--shard",
                                          "--skip-existing", "--report" };

    /** As GNU getopt reads them: a long option's unambiguous beginning stands for it (--temp for
        --tempo); a name that is an option itself is never a beginning of another. */
    std::string completeLongOption (const std::string& given)
    {
        // Collects the options the given name begins. One candidate is taken, several are an
        // error: --temp leads to --tempo alone, while --out begins both --output and --output-dir.
        std::vector<std::string> candidates;
        for (const auto* option : longOptions)
        {
            // An exact name wins at once, whatever was collected so far. Without this, --output
            // could never be given, since it also begins --output-dir.
            if (given == option)
                return given;
            if (startsWith (option, given.c_str()))
                candidates.push_back (option);
        }
        if (candidates.size() == 1)
            return candidates.front();
        if (candidates.size() > 1)
        {
            juce::StringArray names;
            for (const auto& candidate : candidates)
                names.add (candidate);
            throw ToolError::usage ("option " + printable (given) + " is ambiguous; possibilities: " + names.joinIntoString (" "));
        }
        // A name that begins no option goes back as it came. That lets --batch-row through to the
        // parser, whose last option branch refuses the names it does not know.
        return given;
    }

    // Expects options already known to be a batch. The first three name a single file to write,
    // which many renders cannot share, and the demo has no input file to list. When several are
    // given, the first in this order is the one reported.
    void refuseInBatch (const RenderOptions& options)
    {
        for (const auto& [option, given] : { std::pair { "--plot", options.plot.has_value() },
                                             std::pair { "--editor-png", options.editorPicture.has_value() },
                                             std::pair { "--save-state", options.saveState.has_value() },
                                             std::pair { "--demo", options.demo } })
            if (given)
                throw ToolError::usage (juce::String (option) + " is for one file at a time, not a batch");
    }
} // namespace

// When an option with a single value is given twice, the later one wins; --set is the exception
// and collects them in order. The checks after the loop depend on one another: the list is read
// before it is shared out, and the inputs are final before their number decides what -o means.
RenderOptions parseRenderOptions (const std::vector<std::string>& arguments)
{
    RenderOptions options;
    // Kept apart from options.output because its meaning is known only once the inputs are
    // counted: a file for one input, a folder for several.
    std::optional<PathArgument> outputArgument;
    std::optional<PathArgument> filesFrom;
    auto nullSeparated = false;
    std::optional<std::pair<int, int>> share;

    // Arguments stay bytes: paths are kept as given, and other values become text only to be read.
    auto optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        // After "--" even a name that begins with a dash is an input, and no equals sign in it is
        // looked at.
        if (optionsEnded)
        {
            options.inputs.push_back (PathArgument::fromCommandLine (arguments[i]));
            continue;
        }

        // GNU habits: "--" ends the options, "--option=value", and "-j4" or "-oFILE".
        auto argument = arguments[i];
        // The value written into the argument itself, if there is one. Whoever reads it also
        // clears it, so what is left at the end of the round shows a value that the option did not
        // take.
        std::optional<std::string> attached;
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }
        // Only the first equals sign splits, so --set=intensity=0.8 becomes --set with the value
        // intensity=0.8. An argument without two leading dashes, such as the path take=2.wav,
        // stays whole.
        if (const auto equals = argument.find ('='); startsWith (argument, "--") && equals != std::string::npos)
        {
            attached = argument.substr (equals + 1);
            argument.resize (equals);
        }
        // Comes after the split, because the beginning must be compared without its value:
        // --temp=90 is by now --temp with 90 attached. From here on the argument holds the full
        // name, which the comparisons below and the recorded settings use.
        if (startsWith (argument, "--") && argument.size() > 2)
            argument = completeLongOption (argument);
        else if ((startsWith (argument, "-j") || startsWith (argument, "-o")) && argument.size() > 2)
        {
            // Only -j and -o carry a value this way: -j4 becomes -j with 4. Other short options
            // are not taken apart, so -qh is an unknown option.
            attached = argument.substr (2);
            argument.resize (2);
        }

        // Gives the current option's value, and must be called at most once for an option that
        // takes one. An attached value comes first; otherwise the next argument is used and the
        // loop's index moves past it, so it is not read again as an option or input. Whatever
        // stands there is taken, even if it begins with a dash.
        const auto value = [&]() -> std::string
        {
            if (attached.has_value())
                return *std::exchange (attached, std::nullopt);
            if (i + 1 >= arguments.size())
                throw ToolError::usage (printable (argument) + " needs a value");
            return arguments[++i];
        };
        // Settings that shape the sound go to every file of a batch as they were given.
        const auto setting = [&]() -> std::string
        {
            // The name goes in as completed and the value as a separate entry, so --temp=90 is
            // recorded as --tempo and 90, which reads back the same way. Recording comes before
            // the value is checked; a bad one throws, and the options are dropped with it.
            const auto text = value();
            options.settingsArguments.insert (options.settingsArguments.end(), { argument, text });
            return text;
        };
        // For values that are read as text. The raw bytes are already recorded by then, so the
        // conversion does not touch what a batch passes on.
        const auto textSetting = [&] { return printable (setting()); };

        if (argument == "-h" || argument == "--help")
            options.showHelp = true;
        else if (argument == "--version")
            options.showVersion = true;
        else if (argument == "--list-parameters")
            options.listParameters = true;
        else if (argument == "-q" || argument == "--quiet")
            options.quiet = true;
        else if (argument == "--batch-row")
        {
            // Read with value() rather than setting(), so neither the option nor the process id is
            // recorded among the settings.
            options.batchRow = true;
            options.batchParent = static_cast<pid_t> (juce::String (value()).getLargeIntValue());
        }
        else if (argument == "--demo")
            options.demo = true;
        else if (argument == "-o" || argument == "--output")
            outputArgument = PathArgument::fromCommandLine (value());
        else if (argument == "--output-dir")
            options.outputFolder = PathArgument::fromCommandLine (value()).path;
        else if (argument == "-j" || argument == "--jobs")
            options.jobs = wholeNumberBetween (argument, printable (value()), 1, 256);
        else if (argument == "--files-from")
            filesFrom = PathArgument::fromCommandLine (value());
        else if (argument == "-0" || argument == "--null")
            nullSeparated = true;
        else if (argument == "--shard")
            share = shareFrom (value());
        else if (argument == "--skip-existing")
            options.skipExisting = true;
        else if (argument == "--report")
            options.report = PathArgument::fromCommandLine (value());
        else if (argument == "--ignore-length")
        {
            // Recorded by hand, here and for --float, because setting() would demand a value and
            // these options have none.
            options.ignoreLength = true;
            options.settingsArguments.push_back (argument);
        }
        else if (argument == "--float")
        {
            // Shares its field with --bits, so the later of the two decides: --bits 16 --float
            // gives 32f, and the reverse order gives 16. The recorded arguments keep both in order
            // and lead to the same result.
            options.bits = "32f";
            options.settingsArguments.push_back (argument);
        }
        else if (argument == "--bits")
            options.bits = textSetting();
        else if (argument == "--preset")
        {
            // The raw bytes are kept beside the printable name because the hint looks the name up
            // on disk, where the bytes must match. The name is checked here, so an unknown preset
            // stops the run before any rendering.
            const auto text = setting();
            options.preset = printable (text);
            if (findFactoryPreset (options.preset) == nullptr)
                throw ToolError::usage ("--preset \"" + options.preset + "\": no such factory preset; choose one of "
                                        + listFactoryPresetNames()
                                        + (namesAFile (text) ? "; a preset file is read with --state FILE" : ""));
        }
        else if (argument == "--set")
            options.assignments.push_back (assignmentFrom (textSetting()));
        else if (argument == "--pattern")
            options.pattern = patternFrom (textSetting());
        else if (argument == "--state")
            options.state = PathArgument::fromCommandLine (setting()).path;
        else if (argument == "--save-state")
            options.saveState = PathArgument::fromCommandLine (value());
        else if (argument == "--tempo")
            options.beatsPerMinute = numberBetween (argument, textSetting(), 20.0, 999.0);
        else if (argument == "--tail")
            options.tailSeconds = numberBetween (argument, textSetting(), 0.0, 3600.0);
        else if (argument == "--block")
        {
            // Does its own whole-number check instead of calling wholeNumberBetween, to name
            // samples in the message. The upper limit of 65536 keeps the cast within an int.
            const auto text = textSetting();
            const auto size = numberBetween (argument, text, 1.0, 65536.0);
            if (size != std::floor (size))
                throw ToolError::usage ("--block " + shown (text) + ": a block is a whole number of samples");
            options.blockSize = static_cast<int> (size);
        }
        else if (argument == "--plot")
            options.plot = PathArgument::fromCommandLine (value());
        else if (argument == "--editor-png")
            options.editorPicture = PathArgument::fromCommandLine (value());
        else if (argument == "--bundle")
        {
            // The framework loads a plug-in by a path held as text.
            const auto bundle = PathArgument::fromCommandLine (setting()).path;
            if (! isUtf8 (bundle))
                throw ToolError::usage ("--bundle " + printable (bundle) + ": the plug-in host loads a bundle by a UTF-8 path only;"
                                        " give a link to it whose path is UTF-8");
            options.bundle = juce::File (juce::String::fromUTF8 (bundle.c_str()));
        }
        else if (startsWith (argument, "-") && argument.size() > 1)
            throw ToolError::usage ("unknown option " + printable (argument) + " (see --help)");
        else
            options.inputs.push_back (PathArgument::fromCommandLine (argument));

        // Still set only if no branch asked for a value, as with --quiet=1. Inputs do not end up
        // here, since only options have anything split off them.
        if (attached.has_value())
            throw ToolError::usage (printable (argument) + " takes no value");
    }

    // The loop has run to its end by now, so a malformed argument is refused even beside --help.
    // What these three skip are the checks on how options combine, and so they need no input.
    if (options.showHelp || options.showVersion || options.listParameters)
        return options;

    if (filesFrom.has_value())
    {
        // Set before the names are read, and kept even if there are none: an empty list is then a
        // batch of nothing and not a missing input. Names from the list follow the inputs given on
        // the command line.
        options.listed = true;
        for (auto& name : namesIn (readList (*filesFrom), nullSeparated))
            options.inputs.push_back (PathArgument::fromCommandLine (name));
    }
    else if (nullSeparated)
        throw ToolError::usage ("--null is for the list --files-from reads");

    // Each of N workers takes every N-th input from its own on: together, each input exactly once.
    if (share.has_value())
    {
        // Asks for the list option itself, not for a number of inputs, since a list may be empty.
        if (! filesFrom.has_value())
            throw ToolError::usage ("--shard shares out the list --files-from reads; give one");
        std::vector<PathArgument> mine;
        // The index counts from 0 and K from 1, hence the subtraction. Share 2/3 takes the inputs
        // at 1, 4, 7 and so on. The shares fit together only if each worker sees the same inputs
        // in the same order.
        for (size_t i = 0; i < options.inputs.size(); ++i)
            if (static_cast<int> (i % static_cast<size_t> (share->second)) == share->first - 1)
                mine.push_back (options.inputs[i]);
        options.inputs = std::move (mine);
    }

    // A list, or a share of one, may hold nothing: a batch of no files.
    if (! options.listed && options.inputs.empty() == ! options.demo)
        throw ToolError::usage (options.demo ? "--demo renders the built-in loop; give no input file with it"
                                             : "no input: give an audio file or --demo (see --help)");

    // With several inputs, -o names the folder they all go to.
    if (options.inputs.size() > 1 && outputArgument.has_value())
    {
        // The folder has to exist already, unlike one named by --output-dir, which may still be
        // missing as long as its parent is there.
        if (! isFolder (outputArgument->path))
            throw ToolError::usage ("-o " + outputArgument->describe (false) + ": several inputs need an existing folder to render into");
        options.outputFolder = outputArgument->path;
        // Cleared so that the check below does not take the folder just set and this argument for
        // two competing outputs.
        outputArgument.reset();
    }

    if (options.outputFolder.has_value() && outputArgument.has_value())
        throw ToolError::usage ("give -o FILE or --output-dir FOLDER, not both");

    // From here to its return the batch is only checked; options.output stays empty, and
    // batchOutputFor gives the path for each input.
    if (options.isBatch())
    {
        refuseInBatch (options);
        // Without --quiet the table goes to standard output too, and its rows would land among the
        // report's tab-separated lines.
        if (options.report.has_value() && options.report->standardStream && ! options.quiet)
            throw ToolError::usage ("--report - would mix the report into the table; give a file, or --quiet");
        for (const auto& input : options.inputs)
            if (input.standardStream)
                throw ToolError::usage ("standard input (-) is for one input at a time, not a batch");
        // A folder not there yet is made when the batch starts, as unzip -d makes its own.
        if (options.outputFolder.has_value() && ! isFolder (*options.outputFolder))
        {
            // Something by that name that is not a folder cannot be made into one, so it is
            // refused before the parent is looked at.
            struct stat info {};
            if (stat (options.outputFolder->c_str(), &info) == 0)
                throw ToolError::aboutPath (*options.outputFolder, "is not a folder to render into");
            // Only the last folder of the path may be missing: for a/b/c, a/b has to exist.
            // Trailing slashes are taken off first, so that a/b/c/ is judged by the same parent.
            if (! isFolder (folderOf (withoutTrailingSlashes (*options.outputFolder))))
                throw ToolError::aboutPath (*options.outputFolder, "no such folder to render into, nor one to make it in");
        }

        return options;
    }

    // Only a single render gets this far, and these two have no meaning for it; refusing them is
    // clearer than ignoring them.
    for (const auto& [option, given] : { std::pair { "--report", options.report.has_value() }, std::pair { "--skip-existing", options.skipExisting } })
        if (given)
            throw ToolError::usage (juce::String (option) + " is for a batch: --files-from, several inputs or --output-dir");

    // An explicit -o comes first, then the demo's fixed name. Past those two there is exactly one
    // input, because batches have returned and an empty line was refused, so reading inputs[0] is
    // valid. Input from standard input goes to standard output, as it has no name to derive one
    // from.
    if (outputArgument.has_value())
        options.output = outputArgument;
    else if (options.demo)
        options.output = PathArgument::fromCommandLine ("ombrel-demo.wav");
    else if (options.inputs[0].standardStream)
        options.output = PathArgument::fromCommandLine ("-");
    else
        options.output = batchOutputFor (options, options.inputs[0]);

    // Refused here, before any work: an unknown extension or a depth the format lacks.
    chooseOutputFormat (*options.output, options.bits);
    return options;
}

// A single render uses this for its default output too. The options need only their output folder
// filled in.
PathArgument batchOutputFor (const RenderOptions& options, const PathArgument& input)
{
    // The extension is taken off and chosen anew: take.flac gives take-ombrel.flac, while an input
    // in a format the tool does not write gives a name ending in .wav.
    const auto name = withoutExtension (fileNameOf (input.path)) + "-ombrel" + outputExtensionFor (input);
    return { pathIn (options.outputFolder.value_or (folderOf (input.path)), name), false };
}

// The readable formats and preset names are put in when this runs, but limits and defaults, such
// as 4 to 32 steps or a block of 512, are typed into the text. A change to them in the parser or
// in RenderOptions has to be repeated here.
juce::String renderUsage()
{
    // Laid out as help2man reads it, since the manual page is made from this text.
    return juce::String ("Usage: ombrel-render [OPTION]... INPUT\n"
           "  or:  ombrel-render [OPTION]... INPUT... -o FOLDER\n"
           "  or:  ombrel-render [OPTION]... --demo\n"
           "Renders audio through the Quorl Ombrel VST3 plug-in, as a DAW plays it.\n"
           "\n"
           "INPUT is ")
           + readableFormats + "; - reads WAV from standard input. Several inputs make a batch,\n"
           "rendered in parallel; --demo renders a built-in 8-bar loop at 120 BPM.\n"
           "\n"
           "Output:\n"
           "  -o, --output FILE      the rendered file (default: beside the input, in its format:\n"
           "                         take.flac gives take-ombrel.flac; ombrel-demo.wav here with\n"
           "                         --demo; standard output for -);\n"
           "                         its extension picks the format: .wav, .flac, .aif or .aiff;\n"
           "                         - is standard output (WAV; the summary then goes to standard error)\n"
           "  --bits 16|24|32f       sample format (default 24); 16 bits are TPDF-dithered; 32f (float)\n"
           "                         is WAV only\n"
           "  --float                the same as --bits 32f\n"
           "  --output-dir FOLDER    a batch's outputs, each NAME-ombrel.EXT (default: beside each input)\n"
           "  -j, --jobs N           renders at once in a batch (default: one per processor core)\n"
           "  --files-from FILE      a batch of the files named in FILE, one a line (- reads standard\n"
           "                         input); with -0/--null, each name ends with a NUL, as find -print0\n"
           "                         writes them\n"
           "  --shard K/N            only the K-th of N shares of that list (every N-th file from the\n"
           "                         K-th on), so N machines or tasks render each file once; --shard slurm\n"
           "                         takes this task's share of the Slurm job array it runs in\n"
           "  --skip-existing        leave out files whose output is there (outputs are only ever there\n"
           "                         whole), to finish a batch that was stopped\n"
           "  --report FILE          one line per file of a batch: input, output, status (rendered,\n"
           "                         failed or skipped), seconds, output peak dBFS and the error,\n"
           "                         separated by tabs\n"
           "  --plot FILE.png        input and output waveforms (and the sequencer gate)\n"
           "  --editor-png FILE.png  a picture of the plug-in's editor (needs a display)\n"
           "  --save-state FILE      keep the plug-in's state after the render\n"
           "  -q, --quiet            no progress and no summary; errors are still reported\n"
           "  --ignore-length        render a WAV whose audio ends before its header says (a recording\n"
           "                         cut off), as far as it goes, with a warning; refused without it\n"
           "\n"
           "Sound:\n"
           "  --preset NAME          a factory preset: " + listFactoryPresetNames() + "\n"
           "  --set ID=VALUE         a parameter in its own units, e.g. --set outputTrim=-3 (repeatable;\n"
           "                         --list-parameters shows them all)\n"
           "  --pattern STEPS        sequencer on with 4 to 32 steps, e.g. 1011001110100110\n"
           "  --state FILE           start from a state saved with --save-state, or a .preset file\n"
           "  --tempo BPM            the transport's tempo (default 120)\n"
           "  --tail SECONDS         render this much silence after the input, to keep the ghost echo's\n"
           "                         tail (default 0: the output is as long as the input)\n"
           "  --block N              block size in samples (default 512)\n"
           "  --bundle PATH          the Quorl Ombrel.vst3 bundle (default: ~/.vst3, /usr/local/lib/vst3,\n"
           "                         /usr/lib/vst3)\n"
           "\n"
           "  --list-parameters      every parameter's id, range, default and meaning\n"
           "  --version, -h/--help\n"
           "\n"
           "Settings apply in this order: --state, --preset, --set, --pattern. Outputs are replaced only\n"
           "when everything succeeded; a FIFO, a device or standard output is written as it streams.\n"
           "Options take their value as the next argument or after '=' (--tempo=90, -j4, -oFILE), and a\n"
           "long option may be shortened while it stays unambiguous (--temp 90); -- ends the options.\n"
           "Exit status: 0 done, 1 a file or the render failed, 2 a usage error; a signal (Ctrl-C) ends\n"
           "the run by that signal, as the shell expects (it shows 130 for Ctrl-C).\n";
}
} // namespace quorl::render
