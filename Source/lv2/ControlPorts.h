#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/ui/ui.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace quorl::lv2
{
/** The parameters as LV2 control ports, one each after the framework's own ports, in the
    processor's order: Ardour 7 shows a control port's value in its own controls, and never a
    parameter's that the plug-in reports. The host owns a port's value; a change it makes becomes the
    parameter's, and a change the plug-in makes (in its editor, or by a preset it loads) is written
    to the host's port by the editor. A port's first value is applied unless it is the port's
    default, which is all a host that stores only the plug-in's state has to give. */
class ControlPorts
{
public:
    ControlPorts (const juce::Array<juce::AudioProcessorParameter*>& parameters, uint32_t firstIndex);

    /** Takes the host's buffer for a port; false when the port is not one of these. */
    bool connect (uint32_t port, void* data) noexcept;

    /** On the audio thread, before the framework runs: each value the host changed since the last
        block becomes its parameter's. */
    void apply() noexcept;

    /** On the editor's thread: each parameter whose value the plug-in changed is written to the
        host's port. */
    void tellHost (LV2UI_Write_Function write, LV2UI_Controller controller);

private:
    struct Port
    {
        juce::RangedAudioParameter* parameter = nullptr;
        const float* host = nullptr;
        float applied = 0.0f;
        bool seen = false;
        std::atomic<float> hostValue { 0.0f }; // as the last block found it, for the editor
        std::atomic<bool> hostKnown { false };
        float written = std::numeric_limits<float>::quiet_NaN(); // what the editor wrote that the host has not yet taken
    };

    bool same (const Port& port, float a, float b) const noexcept;

    const uint32_t first;
    std::unique_ptr<Port[]> ports;
    const size_t count;
};
} // namespace quorl::lv2
