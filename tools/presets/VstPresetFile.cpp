#include "VstPresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorl::presetfiles
{
namespace
{
    constexpr int fourCharCode (const char (&code)[5])
    {
        return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
    }

    // The client's trailer: eight zero bytes, its private tree, that tree's size and a closing tag,
    // so an older reader of the block stops at the zeros and a newer one finds the tree from the end.
    void appendClientPrivateData (juce::MemoryOutputStream& out)
    {
        static constexpr auto tag = "JUCEPrivateData";
        juce::MemoryOutputStream privateData;
        juce::ValueTree tree (tag);
        tree.setProperty ("Bypass", juce::var (false), nullptr);
        tree.writeToStream (privateData);

        out.writeInt64 (0);
        out.write (privateData.getData(), privateData.getDataSize());
        out.writeInt64 (static_cast<juce::int64> (privateData.getDataSize()));
        out << tag;
    }

    void writeSizedBigEndian (juce::MemoryOutputStream& out, const juce::MemoryBlock& content)
    {
        out.writeIntBigEndian (static_cast<int> (content.getSize()));
        out << content;
    }
} // namespace

juce::MemoryBlock frameAsVst3ComponentState (const juce::MemoryBlock& processorState)
{
    juce::MemoryOutputStream chunk;
    chunk << processorState;
    appendClientPrivateData (chunk);

    // The SDK's VST2 bank: a 'VstW' chunk with the host's bypass flag, then an 'FBCh' bank of one
    // opaque program (version 2, current program 0, 124 reserved bytes) holding the chunk above.
    juce::MemoryOutputStream bypass;
    bypass.writeIntBigEndian (1); // version
    bypass.writeIntBigEndian (0); // not bypassed

    juce::MemoryOutputStream bank;
    bank.writeIntBigEndian (fourCharCode ("FBCh"));
    bank.writeIntBigEndian (2);
    bank.writeIntBigEndian (JucePlugin_VSTUniqueID);
    bank.writeIntBigEndian (JucePlugin_VersionCode);
    bank.writeIntBigEndian (1);
    bank.writeIntBigEndian (0);
    bank.writeRepeatedByte (0, 124);
    writeSizedBigEndian (bank, chunk.getMemoryBlock());

    juce::MemoryOutputStream out;
    out.writeIntBigEndian (fourCharCode ("VstW"));
    writeSizedBigEndian (out, bypass.getMemoryBlock());
    out.writeIntBigEndian (fourCharCode ("CcnK"));
    writeSizedBigEndian (out, bank.getMemoryBlock());
    return out.getMemoryBlock();
}

juce::MemoryBlock makeVstPresetFile (const juce::String& classId, const juce::MemoryBlock& componentState)
{
    jassert (classId.length() == 32);
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    const auto listOffset = headerSize + static_cast<juce::int64> (componentState.getSize());

    // Little-endian throughout, as the SDK writes it.
    juce::MemoryOutputStream out;
    out << "VST3";
    out.writeInt (1);
    out.write (classId.toRawUTF8(), 32);
    out.writeInt64 (listOffset);
    out << componentState;

    out << "List";
    out.writeInt (1);
    out << "Comp";
    out.writeInt64 (headerSize);
    out.writeInt64 (static_cast<juce::int64> (componentState.getSize()));
    return out.getMemoryBlock();
}

juce::String componentClassId()
{
    const auto id = juce::VST3ClientExtensions::convertVST2PluginId (JucePlugin_VSTUniqueID, JucePlugin_Name,
                                                                     juce::VST3ClientExtensions::InterfaceType::component);
    juce::String text;
    for (const auto byte : id)
        text << juce::String::toHexString (static_cast<int> (byte)).paddedLeft ('0', 2).toUpperCase();
    return text;
}
} // namespace quorl::presetfiles
