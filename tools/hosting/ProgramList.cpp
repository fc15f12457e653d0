/*
 * Fetches program names by going past JUCE to the plug-in's VST3 component. The component comes
 * from JUCE's extension visitor, is asked for IUnitInfo, and the first program list is read
 * through that.
 */
#include "ProgramList.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace quorl::hosting
{
namespace
{
    juce::String fromString128 (const Steinberg::Vst::String128 text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    /** The plug-in's IComponent, which JUCE's VST3 host hands out to extension visitors. */
    Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
    {
        // The pointer stays null unless the instance is a VST3 client. It is borrowed from the
        // plug-in, so nobody releases it here.
        struct Visitor final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        };

        Visitor visitor;
        plugin.getExtensions (visitor);
        return visitor.component;
    }
} // namespace

juce::StringArray readProgramNames (juce::AudioPluginInstance& plugin)
{
    auto* component = componentOf (plugin);
    Steinberg::Vst::IUnitInfo* units = nullptr;

    if (component == nullptr
        || component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)) != Steinberg::kResultOk
        || units == nullptr)
        return {};

    juce::StringArray names;
    Steinberg::Vst::ProgramListInfo list {};

    if (units->getProgramListCount() > 0 && units->getProgramListInfo (0, list) == Steinberg::kResultOk)
    {
        for (Steinberg::int32 index = 0; index < list.programCount; ++index)
        {
            Steinberg::Vst::String128 name {};
            // A name that can't be read becomes an empty string instead of being left out, so
            // position i in the result is still program i.
            names.add (units->getProgramName (list.id, index, name) == Steinberg::kResultOk ? fromString128 (name)
                                                                                              : juce::String());
        }
    }

    // Balances the reference from queryInterface; the early return above comes before there is one
    // to release.
    units->release();
    return names;
}
} // namespace quorl::hosting
