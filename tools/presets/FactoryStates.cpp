#include "FactoryStates.h"

#include "PluginProcessor.h"
#include "presets/FactoryPresetSound.h"

namespace quorl::presetfiles
{
std::vector<FactoryState> makeFactoryStates()
{
    std::vector<FactoryState> states;
    for (const auto& preset : quorl::plugins::ombrel::SaturationEngine::getFactoryPresets())
    {
        // A fresh instance each time, so every file starts from the defaults and nothing else.
        QuorlAudioProcessor processor;
        quorl::presets::applyFactoryPresetSound (processor.valueTreeState, preset);

        FactoryState state { preset.name, {}, {} };
        processor.getStateInformation (state.processorState);
        for (const auto& spec : quorl::parameterSpecs())
            state.values.push_back (processor.valueTreeState.getRawParameterValue (quorl::asText (spec.id))->load());
        states.push_back (std::move (state));
    }

    return states;
}
} // namespace quorl::presetfiles
