// ombrel-editor-png OUT.png [--set id=value ...] [--save-preset NAME ...] [--level L] [--glow G]
//                   [--show menu|save-dialog|tooltip]
//
// Renders the editor at the given parameter values (in each parameter's own units) and meter
// levels, and writes it as a PNG: for documentation and for looking at the editor without a host.
// --save-preset saves the values set so far as a user preset (in a scratch folder); --show opens
// the preset menu, the save dialog or the oversampling button's tooltip in the picture.

#include "MessagePump.h"
#include "PluginProcessor.h"
#include "ScopedHome.h"
#include "editor/PluginEditor.h"
#include "editor/PresetChooser.h"
#include "state/LocaleFreeNumber.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <ForgivingXErrors.h>

#include <iostream>
#include <optional>

namespace
{
const char* const usageText =
    "usage: ombrel-editor-png OUT.png [--set id=value ...] [--save-preset NAME ...] [--level L] [--glow G]\n"
    "                         [--show menu|save-dialog|tooltip]\n";

int usage (const juce::String& problem)
{
    std::cerr << problem << "\n" << usageText;
    return 2;
}

std::optional<float> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    if (const auto value = quorl::parseLocaleFreeNumber (trimmed))
        return static_cast<float> (*value);
    return std::nullopt;
}

template <typename ComponentType>
ComponentType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            return typed;
    return nullptr;
}

/** The editor's picture with the preset menu open below the box, as it lies on screen. */
juce::Image withMenuOpen (QuorlAudioEditor& editor, juce::Image picture)
{
    quorl::hosting::forgiveXErrors();
    auto* chooser = findChild<quorl::editor::PresetChooser> (editor);
    chooser->showPopup(); // the box opens its menu a message later, as the framework's does
    quorl::test::deliverPendingMessages();

    auto* menu = juce::Component::getCurrentlyModalComponent();
    if (menu == nullptr)
        return picture;

    const auto menuPicture = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
    const auto topLeft = editor.getLocalPoint (nullptr, menu->getScreenPosition());
    juce::Graphics g (picture);
    g.drawImageAt (menuPicture, topLeft.x, topLeft.y);
    juce::PopupMenu::dismissAllActiveMenus();
    return picture;
}

void show (QuorlAudioEditor& editor, const juce::String& what)
{
    if (what == "save-dialog")
    {
        auto* chooser = findChild<quorl::editor::PresetChooser> (editor);
        chooser->chooseItem (quorl::editor::PresetChooser::savePresetId);
        chooser->getOpenDialog()->nameField.setText ("Night Tape", true);
    }
    else if (what == "tooltip")
    {
        auto* tooltip = findChild<juce::TooltipWindow> (editor);
        for (auto* child : editor.getChildren())
            if (child->getName() == "mode")
                tooltip->displayTip (child->getScreenBounds().getCentre(), dynamic_cast<juce::TextButton&> (*child).getTooltip());
    }
}

int run (const juce::StringArray& args)
{
    if (args.isEmpty() || args[0].startsWith ("--"))
        return usage ("missing output file");

    QuorlAudioProcessor processor;
    std::optional<float> level, glow;
    juce::String shown;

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
        else if (option == "--save-preset")
        {
            if (const auto saved = processor.presetManager->savePreset (argument); saved.failed())
                return usage ("bad --save-preset " + argument + ": " + saved.getErrorMessage());
        }
        else if (option == "--level" || option == "--glow")
        {
            const auto value = parseNumber (argument);
            if (! value)
                return usage ("bad " + option + " " + argument);
            (option == "--level" ? level : glow) = *value;
        }
        else if (option == "--show" && (argument == "menu" || argument == "save-dialog" || argument == "tooltip"))
        {
            shown = argument;
        }
        else
        {
            return usage ("unknown option " + option + " " + argument);
        }
    }

    QuorlAudioEditor editor (processor);
    editor.displayedOutputLevel = level.value_or (0.0f);
    editor.displayedGlowLevel = glow.value_or (0.0f);
    show (editor, shown);
    // Lets the name field report its text, as typing would.
    quorl::test::deliverPendingMessages();

    auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    if (shown == "menu")
        image = withMenuOpen (editor, image);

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
