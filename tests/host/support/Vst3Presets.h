#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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
} // namespace quorl::test
