#pragma once

#include <cstddef>
#include <cstdint>

namespace quorl::vst3
{
/** Whether the framework's VST3 client may be handed these bytes as the component's state. Before our
    processor sees anything, the client unwraps a VST2-compatible bank chunk and a trailer of its own
    (its bypass flag, ending in "JUCEPrivateData"), trusting every size and nesting level it finds
    there: a state whose framing would make it read out of bounds, recurse without end or allocate
    what the bytes do not hold is refused here. Everything the client writes itself passes. */
bool frameworkCanReadState (const uint8_t* data, size_t size) noexcept;
} // namespace quorl::vst3
