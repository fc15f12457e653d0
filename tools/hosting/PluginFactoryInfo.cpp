/*
 * Reads what a VST3 bundle's factory says about itself without creating any of its classes. The
 * bundle's path leads to the binary, the binary is opened and entered, and its factory is asked
 * for the IPluginFactory2 interface, whose fixed-size text fields are copied into JUCE strings.
 * The result therefore holds nothing that points into the module, which is closed again on return.
 * Each step needs the one before it and has its own error text.
 */
#include "PluginFactoryInfo.h"

#include "Vst3Module.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace quorl::hosting
{
namespace
{
    // The architecture folder names of the VST3 module layout on Linux.
   #if defined(__x86_64__)
    constexpr auto architectureFolder = "x86_64-linux";
   #elif defined(__aarch64__)
    constexpr auto architectureFolder = "aarch64-linux";
   #elif defined(__i386__)
    constexpr auto architectureFolder = "i386-linux";
   #else
    #error "Unknown VST3 architecture folder for this platform"
   #endif

    using GetFactoryFunction = Steinberg::IPluginFactory* (*)();

    // The factory's text fields are arrays of fixed size. strnlen stops at the array's end, so a
    // field filled to its last byte without a terminator is not read past.
    template <size_t size>
    juce::String fromFixed (const Steinberg::char8 (&text)[size])
    {
        return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + strnlen (text, size)));
    }

    FactoryClassInfo describe (const Steinberg::PClassInfo2& info)
    {
        return { fromFixed (info.name), fromFixed (info.category), fromFixed (info.subCategories),
                 fromFixed (info.vendor), fromFixed (info.version), fromFixed (info.sdkVersion),
                 static_cast<int> (info.cardinality) };
    }

    // Lets a unique_ptr give back a COM-style reference with release() in place of delete.
    template <typename Interface>
    struct Released
    {
        void operator() (Interface* object) const { object->release(); }
    };
} // namespace

juce::File getModuleBinary (const juce::File& bundle)
{
    // For "Foo.vst3" on x86_64 this gives Foo.vst3/Contents/x86_64-linux/Foo.so. The path is only
    // composed; whether the file exists is left to the caller.
    return bundle.getChildFile ("Contents")
        .getChildFile (architectureFolder)
        .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

std::optional<PluginFactoryInfo> readPluginFactory (const juce::File& bundle, juce::String& error)
{
    const auto binary = getModuleBinary (bundle);
    // Declared before the factory pointers, so it is destroyed after them: they must be released
    // before ModuleExit runs and the library closes.
    EnteredModule module (binary);

    if (! module.isOpen())
    {
        error = "cannot open " + binary.getFullPathName();
        return std::nullopt;
    }

    if (! module.isEntered())
    {
        error = "ModuleEntry is missing or failed";
        return std::nullopt;
    }

    const auto getFactory = reinterpret_cast<GetFactoryFunction> (module.getFunction ("GetPluginFactory"));
    const std::unique_ptr<Steinberg::IPluginFactory, Released<Steinberg::IPluginFactory>> factory (
        getFactory != nullptr ? getFactory() : nullptr);

    if (factory == nullptr)
    {
        error = "GetPluginFactory is missing or returned nothing";
        return std::nullopt;
    }

    Steinberg::IPluginFactory2* rawFactory2 = nullptr;
    if (factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&rawFactory2)) != Steinberg::kResultOk
        || rawFactory2 == nullptr)
    {
        error = "the factory does not implement IPluginFactory2";
        return std::nullopt;
    }

    // queryInterface added a reference of its own, so this pointer is released separately from the
    // first.
    const std::unique_ptr<Steinberg::IPluginFactory2, Released<Steinberg::IPluginFactory2>> factory2 (rawFactory2);

    PluginFactoryInfo result;
    Steinberg::PFactoryInfo factoryInfo;
    // A failure here is tolerated and leaves vendor, url and email empty.
    if (factory2->getFactoryInfo (&factoryInfo) == Steinberg::kResultOk)
    {
        result.vendor = fromFixed (factoryInfo.vendor);
        result.url = fromFixed (factoryInfo.url);
        result.email = fromFixed (factoryInfo.email);
    }

    for (Steinberg::int32 i = 0; i < factory2->countClasses(); ++i)
    {
        Steinberg::PClassInfo2 info;
        if (factory2->getClassInfo2 (i, &info) != Steinberg::kResultOk)
        {
            // One unreadable class fails the whole call, so a caller never gets a partial list.
            error = "getClassInfo2 failed for class " + juce::String (i);
            return std::nullopt;
        }

        result.classes.push_back (describe (info));
    }

    return result;
}
} // namespace quorl::hosting
