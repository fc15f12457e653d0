/*
 * Keeps plug-in parameters and the host's control ports in step, in both directions. The audio
 * thread reads the ports, passes changes to the parameters and publishes what it saw in two
 * atomics per port; the editor's thread compares that with the parameters and writes back the
 * differences. Each side remembers its last value, which stops a change from echoing between them.
 */
#include "ControlPorts.h"

#include <cmath>

namespace quorl::lv2
{
ControlPorts::ControlPorts (const juce::Array<juce::AudioProcessorParameter*>& parameters, uint32_t firstIndex)
    : first (firstIndex), ports (new Port[static_cast<size_t> (parameters.size())]), count (static_cast<size_t> (parameters.size()))
{
    for (size_t i = 0; i < count; ++i)
        ports[i].parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
}

bool ControlPorts::connect (uint32_t port, void* data) noexcept
{
    // The first test keeps the unsigned subtraction from wrapping. With first 5 and three ports, 5
    // to 7 are accepted.
    if (port < first || port - first >= count)
        return false;
    ports[port - first].host = static_cast<const float*> (data);
    return true;
}

bool ControlPorts::same (const Port& port, float a, float b) const noexcept
{
    // A value survives the parameter's normalised round trip only to within a rounding step.
    const auto& range = port.parameter->getNormalisableRange();
    // A range of 0 to 100 allows a difference of 0.001. A NaN on either side is never the same.
    return std::abs (a - b) <= 1.0e-5f * (range.end - range.start);
}

void ControlPorts::apply() noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        auto& port = ports[i];
        if (port.host == nullptr || port.parameter == nullptr || ! std::isfinite (*port.host))
            continue;

        const auto value = *port.host;
        port.hostValue.store (value, std::memory_order_relaxed);
        if (! port.seen)
        {
            port.seen = true;
            // Released after the value is stored, so an editor that sees the flag also sees a host
            // value.
            port.hostKnown.store (true, std::memory_order_release);
            // A host that keeps only the plug-in's state (a session from before these ports, a
            // preset without port values) leaves every port at its default.
            if (same (port, value, port.parameter->convertFrom0to1 (port.parameter->getDefaultValue())))
            {
                // The parameter keeps what the state gave it, and tellHost can then write that to
                // the port.
                port.applied = value;
                continue;
            }
        }
        else if (value == port.applied)
        {
            continue;
        }

        port.applied = value;
        const auto normalised = port.parameter->convertTo0to1 (port.parameter->getNormalisableRange().snapToLegalValue (value));
        // Skips the notification when the parameter is already there, as when the port returns a
        // value the editor wrote.
        if (! same (port, port.parameter->convertFrom0to1 (normalised), port.parameter->convertFrom0to1 (port.parameter->getValue())))
            port.parameter->setValueNotifyingHost (normalised);
    }
}

void ControlPorts::tellHost (LV2UI_Write_Function write, LV2UI_Controller controller)
{
    if (write == nullptr)
        return;

    for (size_t i = 0; i < count; ++i)
    {
        auto& port = ports[i];
        if (port.parameter == nullptr || ! port.hostKnown.load (std::memory_order_acquire))
            continue;

        const auto value = port.parameter->convertFrom0to1 (port.parameter->getValue());
        const auto host = port.hostValue.load (std::memory_order_relaxed);
        if (same (port, port.written, host))
            port.written = std::numeric_limits<float>::quiet_NaN();
        if (same (port, value, host) || same (port, value, port.written))
            continue;

        port.written = value;
        // Protocol 0 means a plain float for a control port.
        write (controller, first + static_cast<uint32_t> (i), sizeof (float), 0, &value);
    }
}
} // namespace quorl::lv2
