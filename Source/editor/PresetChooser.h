#pragma once

#include "PluginProcessor.h"
#include "PresetDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl::editor
{
/** The preset box. Its menu lists the factory presets, then the user's presets from the preset
    folder, then "Save preset…" and, while a user preset is shown, "Delete preset…". It shows the
    preset whose values are loaded, or "Custom" when none is, and applies a chosen preset even when
    it is the one shown, so a tweaked sound can be reset. Saving and deleting ask in a dialog laid
    over the editor. */
class PresetChooser : public juce::ComboBox,
                      private juce::AudioProcessorParameter::Listener
{
public:
    explicit PresetChooser (QuorlAudioProcessor& processor);
    ~PresetChooser() override;

    /** What the box shows when the loaded values are no preset's. */
    static const juce::String customText;

    /** Menu item ids: the factory presets have 1 ... 8, the two actions theirs below the user
        presets, which take firstUserPresetId on, as many as the folder holds. */
    static constexpr int savePresetId = 901;
    static constexpr int deletePresetId = 902;
    static constexpr int firstUserPresetId = 1001;

    /** The menu as it opens now; it reads the preset folder again. */
    juce::PopupMenu createMenu();

    /** Does what choosing the item with this id from the menu last created does. */
    void chooseItem (int itemId);

    /** Looks again which preset is loaded when a parameter changed since the last look, or when
        the shown preset's file was removed, replaced or rewritten; the editor's timer calls it, as
        parameters may change on any thread and the folder in any program. */
    void refresh();

    /** The save or delete dialog, while one is open. */
    PresetDialog* getOpenDialog() const;

    void showPopup() override;

private:
    struct UserPreset
    {
        juce::String name;
        juce::File file;
        std::optional<presets::PresetFileStamp> stamp; // the version of the file read
        std::map<juce::String, float> values;         // the parameters it names, as loading sets them
    };

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    void readUserPresets();
    bool isLoaded (const UserPreset& preset) const;
    const UserPreset* findUserPreset (const juce::String& name) const;
    bool isShownPresetAsRead() const;
    void showLoadedPreset();
    void showUserPreset (const juce::String& name);
    void loadUserPreset (const juce::String& name);

    PresetDialog& openDialog();
    void closeDialog();
    void askForSaveName();
    void describeSaveName();
    void askToReplace (const juce::String& name);
    void save (const juce::String& name);
    void askToDelete (const UserPreset& preset);

    QuorlAudioProcessor& audioProcessor;
    presets::PresetManager& presetManager;
    std::vector<UserPreset> userPresets;
    juce::String shownUserPreset; // empty unless the box shows a user preset
    std::unique_ptr<PresetDialog> dialog;
    std::atomic<bool> parametersChanged { false };
    bool menuShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetChooser)
};
} // namespace quorl::editor
