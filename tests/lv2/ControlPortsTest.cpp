// The parameters as the LV2's control ports: what the host sets becomes the plug-in's, without
// overriding a state the host restored; what the plug-in changes is written back to the host.

#include "lv2/ControlPorts.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using quorl::lv2::ControlPorts;
using quorl::test::setValue;
using quorl::test::valueOf;

constexpr uint32_t firstPort = 9;

/** A host's side: one float per parameter, at its default, and what the editor writes to it. */
struct Host
{
    explicit Host (QuorlAudioProcessor& processor) : ports (processor.getParameters(), firstPort)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            values.push_back (ranged->convertFrom0to1 (ranged->getDefaultValue()));
        }
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_TRUE (ports.connect (firstPort + static_cast<uint32_t> (i), &values[i]));
    }

    float& port (const QuorlAudioProcessor& processor, const juce::String& id)
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[static_cast<int> (i)])->paramID == id)
                return values[i];
        throw std::runtime_error ("no port");
    }

    /** The editor's idle call: returns what it wrote, port by port. */
    std::vector<std::pair<uint32_t, float>> idle()
    {
        written.clear();
        ports.tellHost ([] (LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol, const void* data)
                        {
                            EXPECT_EQ (size, sizeof (float));
                            EXPECT_EQ (protocol, 0u);
                            static_cast<Host*> (self)->written.push_back ({ port, *static_cast<const float*> (data) });
                        },
                        this);
        return written;
    }

    std::vector<float> values;
    ControlPorts ports;
    std::vector<std::pair<uint32_t, float>> written;
};

TEST (ControlPorts, TheHostsChangesBecomeTheParametersWithoutOverridingARestoredState)
{
    QuorlAudioProcessor processor;
    Host host (processor);
    setValue (processor, "intensity", 0.7f); // a state restored before the first block
    host.port (processor, "tone") = 0.4f;    // a value the host gives before the first block

    host.ports.apply();
    EXPECT_NEAR (valueOf (processor, "intensity"), 0.7f, 1.0e-5f) << "a port at its default is no value of the host's";
    EXPECT_NEAR (valueOf (processor, "tone"), 0.4f, 1.0e-5f);

    host.port (processor, "intensity") = 0.5f;
    host.port (processor, "sequencerLength") = 7.0f;
    host.ports.apply();
    EXPECT_NEAR (valueOf (processor, "intensity"), 0.5f, 1.0e-5f);
    EXPECT_NEAR (valueOf (processor, "sequencerLength"), 7.0f, 1.0e-5f);

    setValue (processor, "intensity", 0.9f); // the plug-in's own change: the unchanged port leaves it
    host.port (processor, "ghost") = std::nanf ("");
    host.ports.apply();
    EXPECT_NEAR (valueOf (processor, "intensity"), 0.9f, 1.0e-5f);
    EXPECT_NEAR (valueOf (processor, "ghost"), 0.0f, 1.0e-5f);
    EXPECT_FALSE (host.ports.connect (firstPort - 1, nullptr));
    EXPECT_FALSE (host.ports.connect (firstPort + 40, nullptr));
}

TEST (ControlPorts, TheEditorWritesWhatThePluginChangedOnceUntilTheHostTakesIt)
{
    QuorlAudioProcessor processor;
    Host host (processor);
    EXPECT_TRUE (host.idle().empty()) << "nothing is written before the host's values are known";
    host.ports.apply();
    EXPECT_TRUE (host.idle().empty()) << "the plug-in holds the host's values";

    setValue (processor, "intensity", 0.9f);
    const auto written = host.idle();
    ASSERT_EQ (written.size(), 1u);
    EXPECT_EQ (written[0].first, firstPort);
    EXPECT_NEAR (written[0].second, 0.9f, 1.0e-5f);
    EXPECT_TRUE (host.idle().empty()) << "written once while the host has not taken it";

    host.port (processor, "intensity") = written[0].second; // the host takes it
    host.ports.apply();
    EXPECT_TRUE (host.idle().empty());

    host.port (processor, "intensity") = 0.7f; // the host's automation moves it
    host.ports.apply();
    EXPECT_TRUE (host.idle().empty());
    setValue (processor, "intensity", 0.9f); // and the editor moves it back
    EXPECT_EQ (host.idle().size(), 1u);
}
} // namespace
