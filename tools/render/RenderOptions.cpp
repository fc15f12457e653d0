#include "RenderOptions.h"

#include "FactoryPresetTable.h"
#include "NumberText.h"
#include "ToolError.h"

#include <cmath>

namespace quorl::render
{
namespace
{
    constexpr int shortestPattern = 4;
    constexpr int longestPattern = 32;

    juce::File fileFrom (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    double numberBetween (const juce::String& option, const juce::String& text, double minimum, double maximum)
    {
        const auto value = parseNumber (text);
        if (! value.has_value() || *value < minimum || *value > maximum)
            throw ToolError::usage (option + " " + text + ": expected a number from " + numberText (static_cast<float> (minimum))
                                    + " to " + numberText (static_cast<float> (maximum)));

        return *value;
    }

    std::pair<juce::String, float> assignmentFrom (const juce::String& text)
    {
        const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = parseNumber (text.fromFirstOccurrenceOf ("=", false, false));

        if (! text.contains ("=") || id.isEmpty() || ! value.has_value())
            throw ToolError::usage ("--set " + text + ": expected id=number, e.g. --set intensity=0.8");

        return { id, static_cast<float> (*value) };
    }

    juce::String patternFrom (const juce::String& text)
    {
        if (text.length() < shortestPattern || text.length() > longestPattern || ! text.containsOnly ("01"))
            throw ToolError::usage ("--pattern " + text + ": expected " + juce::String (shortestPattern) + " to "
                                    + juce::String (longestPattern) + " steps of 0 and 1, e.g. 1011001110100110");

        return text;
    }
} // namespace

RenderOptions parseRenderOptions (const juce::StringArray& arguments)
{
    RenderOptions options;
    juce::StringArray inputs;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto value = [&]() -> juce::String
        {
            if (i + 1 >= arguments.size())
                throw ToolError::usage (argument + " needs a value");
            return arguments[++i];
        };

        if (argument == "-h" || argument == "--help")
            options.showHelp = true;
        else if (argument == "--demo")
            options.demo = true;
        else if (argument == "-o" || argument == "--output")
            options.output = fileFrom (value());
        else if (argument == "--float")
            options.floatOutput = true;
        else if (argument == "--preset")
        {
            options.preset = value();
            if (findFactoryPreset (options.preset) == nullptr)
                throw ToolError::usage ("--preset \"" + options.preset + "\": no such factory preset; choose one of "
                                        + listFactoryPresetNames());
        }
        else if (argument == "--set")
            options.assignments.push_back (assignmentFrom (value()));
        else if (argument == "--pattern")
            options.pattern = patternFrom (value());
        else if (argument == "--state")
            options.state = fileFrom (value());
        else if (argument == "--save-state")
            options.saveState = fileFrom (value());
        else if (argument == "--tempo")
            options.beatsPerMinute = numberBetween (argument, value(), 20.0, 999.0);
        else if (argument == "--block")
        {
            const auto text = value();
            const auto size = numberBetween (argument, text, 1.0, 65536.0);
            if (size != std::floor (size))
                throw ToolError::usage ("--block " + text + ": a block is a whole number of samples");
            options.blockSize = static_cast<int> (size);
        }
        else if (argument == "--plot")
            options.plot = fileFrom (value());
        else if (argument == "--editor-png")
            options.editorPicture = fileFrom (value());
        else if (argument == "--bundle")
            options.bundle = fileFrom (value());
        else if (argument.startsWith ("-") && argument.length() > 1)
            throw ToolError::usage ("unknown option " + argument + " (see --help)");
        else
            inputs.add (argument);
    }

    if (options.showHelp)
        return options;

    if (inputs.size() > 1)
        throw ToolError::usage ("one input file at a time, not " + juce::String (inputs.size()));

    if (inputs.isEmpty() == ! options.demo)
        throw ToolError::usage (options.demo ? "--demo renders the built-in loop; give no input file with it"
                                             : "no input: give an audio file or --demo (see --help)");

    if (options.demo)
    {
        if (options.output == juce::File())
            options.output = fileFrom ("ombrel-demo.wav");
    }
    else
    {
        options.input = fileFrom (inputs[0]);
        if (options.output == juce::File())
            options.output = options.input.getSiblingFile (options.input.getFileNameWithoutExtension() + "-ombrel.wav");
    }

    return options;
}

juce::String renderUsage()
{
    return "Renders audio through the Quorl Ombrel VST3 plug-in, as a DAW plays it.\n"
           "\n"
           "Usage: ombrel-render [options] INPUT      (WAV, AIFF or FLAC, mono or stereo)\n"
           "       ombrel-render [options] --demo     (a built-in 8-bar loop at 120 BPM)\n"
           "\n"
           "  -o, --output FILE      the rendered WAV (default: INPUT-ombrel.wav beside the input,\n"
           "                         or ombrel-demo.wav here with --demo)\n"
           "  --float                32-bit float WAV instead of 24-bit\n"
           "  --preset NAME          a factory preset: " + listFactoryPresetNames() + "\n"
           "  --set ID=VALUE         a parameter in its own units, e.g. --set outputTrim=-3 (repeatable)\n"
           "  --pattern STEPS        sequencer on with 4 to 32 steps, e.g. 1011001110100110\n"
           "  --state FILE           start from a state saved with --save-state, or a .preset file\n"
           "  --save-state FILE      keep the plug-in's state after the render\n"
           "  --tempo BPM            the transport's tempo (default 120)\n"
           "  --block N              block size in samples (default 512)\n"
           "  --plot FILE.png        input and output waveforms (and the sequencer gate)\n"
           "  --editor-png FILE.png  a picture of the plug-in's editor (needs a display)\n"
           "  --bundle PATH          the Quorl Ombrel.vst3 bundle (default: ~/.vst3, /usr/local/lib/vst3,\n"
           "                         /usr/lib/vst3)\n"
           "\n"
           "Settings apply in this order: --state, --preset, --set, --pattern.\n";
}
} // namespace quorl::render
