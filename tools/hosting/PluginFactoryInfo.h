#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace quorl::hosting
{
/** One entry of a VST3 factory's class list, as IPluginFactory2 reports it. */
struct FactoryClassInfo
{
    juce::String name;
    juce::String category;
    juce::String subCategories;
    juce::String vendor;
    juce::String version;
    juce::String sdkVersion;
    int cardinality = 0;
};

struct PluginFactoryInfo
{
    juce::String vendor;
    juce::String url;
    juce::String email;
    std::vector<FactoryClassInfo> classes;
};

/** The module a Linux VST3 bundle holds: Contents/<arch>-linux/<bundle name>.so. */
juce::File getModuleBinary (const juce::File& bundle);

/** Opens the bundle's module through its VST3 entry points and reads the factory's class list, as a
    host's plug-in scanner does. On failure returns nothing and says why in `error`. */
std::optional<PluginFactoryInfo> readPluginFactory (const juce::File& bundle, juce::String& error);
} // namespace quorl::hosting
