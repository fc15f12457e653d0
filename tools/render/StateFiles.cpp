#include "StateFiles.h"

#include "ToolError.h"

#include <state/StateBlock.h>
#include <state/UntrustedFile.h>
#include <state/UntrustedXml.h>

#include <string>
#include <sys/stat.h>

namespace quorl::render
{
namespace
{
    // JUCE's VST3 host keeps the component's and the controller's state under these names.
    const juce::String hostStateTag { "VST3PluginState" };
    const juce::String componentStateTag { "IComponent" };

    juce::MemoryBlock asHostState (const juce::MemoryBlock& componentState)
    {
        juce::XmlElement state (hostStateTag);
        state.createNewChildElement (componentStateTag)->addTextElement (componentState.toBase64Encoding());

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return block;
    }

    bool isBinaryState (const juce::MemoryBlock& data)
    {
        return startsWithStateBlock (data.getData(), data.getSize());
    }

    /** The values of the plug-in's parameter tree it would take: PARAM children with an id it has
        and a value. The plug-in skips the rest without a word. */
    int countApplicable (const juce::XmlElement* tree, const std::function<bool (const juce::String&)>& isKnownId)
    {
        auto count = 0;
        if (tree != nullptr)
            for (const auto* child : tree->getChildIterator())
                count += isKnownId (child->getStringAttribute ("id")) && child->hasAttribute ("value") ? 1 : 0;
        return count;
    }

    /** The plug-in's own block inside a host state: base64 text holding the VST3 client's
        VST2-compatible chunk header ("VstW", "CcnK" ...) and then the "VC2!" block. */
    std::unique_ptr<juce::XmlElement> componentTree (const juce::XmlElement& hostState)
    {
        juce::MemoryBlock component;
        const auto* text = hostState.getChildByName (componentStateTag);
        if (text == nullptr || ! component.fromBase64Encoding (text->getAllSubText().trim()))
            return nullptr;

        const auto* bytes = static_cast<const char*> (component.getData());
        const auto* end = bytes + component.getSize();
        const auto* block = findStateBlock (bytes, end);
        return block == end ? nullptr : parseStateBlock (block, static_cast<int> (end - block));
    }

    int refuseIfNothingApplies (const std::string& path, int applicable)
    {
        if (applicable == 0)
            throw ToolError::aboutPath (path, "nothing in it applies to this plug-in (no value of a Quorl Ombrel parameter)");
        return applicable;
    }
} // namespace

int loadStateFile (juce::AudioPluginInstance& plugin, const std::string& path, const std::function<bool (const juce::String&)>& isKnownId)
{
    struct stat info {};
    if (stat (path.c_str(), &info) != 0)
        throw ToolError::aboutPath (path, "no such file");

    if (S_ISDIR (info.st_mode))
        throw ToolError::aboutPath (path, "is a folder, not a state or preset file");

    auto read = readUntrustedFile (path.c_str());
    switch (read.outcome)
    {
        case UntrustedFileRead::Outcome::read: break;
        case UntrustedFileRead::Outcome::notRegularFile: throw ToolError::aboutPath (path, "is not a regular file (a FIFO or a device?)");
        case UntrustedFileRead::Outcome::tooLarge: throw ToolError::aboutPath (path, "is too large for a state or preset file (over 1 MiB)");
        case UntrustedFileRead::Outcome::unreadable: throw ToolError::aboutPath (path, "cannot be read");
    }
    const auto& data = read.data;

    if (isBinaryState (data))
    {
        const auto xml = parseStateBlock (data.getData(), static_cast<int> (data.getSize()));
        if (xml == nullptr)
            throw ToolError::aboutPath (path, "a damaged state block");

        const auto fromThisHost = xml->hasTagName (hostStateTag);
        if (fromThisHost && xml->getChildByName (componentStateTag) == nullptr)
            throw ToolError::aboutPath (path, "a host state without the plug-in's part");

        const auto applicable = refuseIfNothingApplies (path, countApplicable (fromThisHost ? componentTree (*xml).get() : xml.get(), isKnownId));

        // The plug-in's own block goes to it unchanged, as its component state.
        const auto hostState = fromThisHost ? data : asHostState (data);
        plugin.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
        return applicable;
    }

    // A user preset is the plug-in's parameter tree as XML text; the plug-in takes it as its state.
    const auto preset = parseUntrustedXml (data.getData(), data.getSize());
    if (preset == nullptr)
        throw ToolError::aboutPath (path, "neither a saved state nor a preset file (XML)");
    const auto applicable = refuseIfNothingApplies (path, countApplicable (preset.get(), isKnownId));

    juce::MemoryBlock componentState;
    juce::AudioProcessor::copyXmlToBinary (*preset, componentState);
    const auto block = asHostState (componentState);
    plugin.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    return applicable;
}

void saveStateFile (juce::AudioPluginInstance& plugin, OutputFile& file)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);

    const auto written = ! state.isEmpty() && file.createStream()->write (state.getData(), state.getSize());
    file.checkWritten();
    if (! written)
        throw ToolError::about (file.name(), "the plug-in gave no state to write");
}
} // namespace quorl::render
