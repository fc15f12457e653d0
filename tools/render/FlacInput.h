#pragma once

#include "AudioInput.h"

namespace quorl::render
{
/** A FLAC file decoded by the tool itself with libFLAC: the framework's reader pads a file that ends
    early, or a frame that does not decode, with silence and says nothing. Throws a ToolError naming
    the input when it is not FLAC, and from read() when its audio is damaged or ends before the
    length its header gives. */
std::unique_ptr<AudioInput> openFlacInput (const std::string& path, const juce::String& name);
} // namespace quorl::render
