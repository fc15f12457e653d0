#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace quorl::test
{
/** Loads a .vstpreset file's contents into a hosted VST3 the way a DAW's preset browser does, with
    the SDK's own preset loader (which refuses another plug-in's class ID). */
inline bool loadVstPreset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor (const juce::MemoryBlock& f) : bytes (f) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (bytes); }
        const juce::MemoryBlock& bytes;
        bool loaded = false;
    };

    Visitor visitor (file);
    plugin.getExtensions (visitor);
    return visitor.loaded;
}

/** A .vstpreset of the hosted VST3's current state, as the SDK saves one. */
inline juce::MemoryBlock saveVstPreset (juce::AudioPluginInstance& plugin)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
        juce::MemoryBlock preset;
    };

    Visitor visitor;
    plugin.getExtensions (visitor);
    return visitor.preset;
}
/** The chunks of a .vstpreset file as the SDK's layout describes them. */
struct VstPreset
{
    juce::String classId;
    juce::MemoryBlock componentState;
};

inline std::optional<VstPreset> parseVstPreset (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    const auto readId = [&in]
    {
        char id[4] {};
        in.read (id, 4);
        return juce::String (id, 4);
    };

    if (readId() != "VST3" || in.readInt() != 1)
        return std::nullopt;

    char classId[32] {};
    in.read (classId, 32);
    const auto listOffset = in.readInt64();
    if (listOffset <= 48 || ! in.setPosition (listOffset) || readId() != "List")
        return std::nullopt;

    std::optional<VstPreset> preset;
    for (auto entries = in.readInt(); entries > 0; --entries)
    {
        const auto id = readId();
        const auto offset = in.readInt64();
        const auto size = in.readInt64();
        if (id == "Comp" && offset >= 48 && size > 0 && offset + size <= listOffset)
            preset = VstPreset { juce::String (classId, 32), juce::MemoryBlock (bytes.begin() + offset, static_cast<size_t> (size)) };
    }

    return preset;
}
} // namespace quorl::test
