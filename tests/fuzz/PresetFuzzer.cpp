// Arbitrary file contents as a user preset.
#include "FuzzSupport.h"

namespace
{
// The folder is made on the first call and reused afterwards. The random name keeps fuzzing
// processes that run side by side out of each other's preset file.
juce::File presetFolder()
{
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("quorl-preset-fuzz-" + juce::Uuid().toString());
        f.createDirectory();
        return f;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    quorl::fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = quorl::fuzz::sharedProcessor();
    static auto* manager = new quorl::presets::PresetManager (processor.valueTreeState, presetFolder());

    const auto file = manager->getPresetFile ("fuzz");
    // appendData adds to what is there, so the previous input's file has to go first.
    file.deleteFile();
    if (! file.create().wasOk() || ! file.appendData (data, size))
        std::abort();

    const auto result = manager->loadPreset ("fuzz");
    if (result.failed() && result.getErrorMessage() != "Preset file is not valid XML.")
        std::abort();
    // Checked after a refused file too: a failed load must also leave the parameters in range.
    quorl::fuzz::checkParameters (processor);
    return 0;
}
