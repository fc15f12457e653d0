// ombrel-editor-png OUT.png [--set id=value ...] [--level L] [--glow G]
//
// Renders the editor at the given parameter values (in each parameter's own units) and meter
// levels, and writes it as a PNG: for documentation and for looking at the editor without a host.

#include "editor/PluginEditor.h"
#include "PluginProcessor.h"
#include "ScopedHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>
#include <optional>

namespace
{
int usage (const juce::String& problem)
{
    std::cerr << problem << "\nusage: ombrel-editor-png OUT.png [--set id=value ...] [--level L] [--glow G]\n";
    return 2;
}

std::optional<float> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    char* end = nullptr;
    const auto value = std::strtof (trimmed.toRawUTF8(), &end);
    if (trimmed.isEmpty() || end == nullptr || *end != '\0')
        return std::nullopt;
    return value;
}

int run (const juce::StringArray& args)
{
    if (args.isEmpty() || args[0].startsWith ("--"))
        return usage ("missing output file");

    QuorlAudioProcessor processor;
    QuorlAudioEditor editor (processor);

    for (int i = 1; i < args.size(); i += 2)
    {
        const auto& option = args[i];
        if (i + 1 >= args.size())
            return usage ("missing value after " + option);

        const auto& argument = args[i + 1];
        if (option == "--set")
        {
            auto* parameter = processor.valueTreeState.getParameter (argument.upToFirstOccurrenceOf ("=", false, false));
            const auto value = parseNumber (argument.fromFirstOccurrenceOf ("=", false, false));
            if (parameter == nullptr || ! argument.containsChar ('=') || ! value)
                return usage ("bad --set " + argument);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (*value));
        }
        else if (option == "--level" || option == "--glow")
        {
            const auto value = parseNumber (argument);
            if (! value)
                return usage ("bad " + option + " " + argument);
            (option == "--level" ? editor.displayedOutputLevel : editor.displayedGlowLevel) = *value;
        }
        else
        {
            return usage ("unknown option " + option);
        }
    }

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "could not write " << file.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // The processor creates its preset folders; keep them out of the user's own.
    const quorl::test::ScopedHome home;
    const juce::ScopedJuceInitialiser_GUI gui;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
