// Arbitrary parameter values, sample data, block sizes, rates and channel layouts through
// processBlock. Whatever comes in, every output sample must be finite.
#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    quorl::fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);
    // A new processor for each input, so a failure depends on these bytes alone and not on earlier
    // inputs.
    QuorlAudioProcessor processor;

    const auto stereo = input.ConsumeBool();
    const auto set = stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    processor.setBusesLayout ({ { set }, { set } });
    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
    // Blocks below may hold up to 8192 samples, so they can be longer than announced, and the
    // announced size can be 0.
    const auto announced = input.ConsumeIntegralInRange (0, 2048);
    processor.prepareToPlay (input.PickValueInArray (rates), announced);

    for (auto* parameter : processor.getParameters())
        if (input.ConsumeBool())
            parameter->setValueNotifyingHost (input.ConsumeFloatingPoint<float>());

    const auto channels = stereo ? 2 : 1;
    juce::AudioBuffer<float> buffer (channels, 8192);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8 && input.remaining_bytes() > 0; ++block)
    {
        const auto length = input.ConsumeIntegralInRange (0, 8192);
        // The last argument keeps the memory allocated for 8192 samples, so changing lengths do
        // not reallocate.
        buffer.setSize (channels, length, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int n = 0; n < length; ++n)
                buffer.setSample (ch, n, input.remaining_bytes() >= sizeof (float) ? input.ConsumeFloatingPoint<float>() : 0.0f);

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < channels; ++ch)
            for (int n = 0; n < length; ++n)
                if (! std::isfinite (buffer.getSample (ch, n)))
                    std::abort();
    }
    return 0;
}
