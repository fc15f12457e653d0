// Arbitrary bytes as a host state block.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    quorl::fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = quorl::fuzz::sharedProcessor();
    // The cap of 1048576 bytes also keeps the size within an int.
    processor.setStateInformation (data, static_cast<int> (juce::jmin (size, static_cast<size_t> (1 << 20))));
    quorl::fuzz::checkParameters (processor);

    // What the processor saves after arbitrary input must itself load again and leave the
    // parameters in range.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    quorl::fuzz::checkParameters (processor);
    return 0;
}
