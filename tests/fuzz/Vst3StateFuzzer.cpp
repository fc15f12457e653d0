// Arbitrary bytes as the state a host hands the built VST3 bundle: the component's setState, and the
// controller's setComponentState and setState, through the module's own factory, framing and all.
#include <DirectVst3Instance.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // One instance for the whole run, never torn down: libFuzzer leaves through exit().
    static auto* instance = new quorl::hosting::DirectVst3Instance (juce::File (QUORL_BUNDLE_PATH), "Quorl Fuzzing Host");
    if (! instance->isReady())
        std::abort();

    const std::vector<uint8_t> bytes (data, data + size);
    instance->setComponentState (bytes);
    instance->tellControllerComponentState (bytes);
    instance->setControllerState (bytes);
    for (const auto value : instance->normalisedValues())
        if (! (value >= 0.0 && value <= 1.0))
            std::abort();
    return 0;
}
