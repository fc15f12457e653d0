#pragma once

#include "ProgramRun.h"
#include "StartedProgram.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace quorl::test
{
/** Polls until the condition holds, for at most `timeoutMs`. */
template <typename Condition>
bool eventually (Condition condition, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

/** A program of the JACK tools, as the shell would find it. */
inline juce::File jackTool (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens (std::getenv ("PATH"), ":", ""))
        if (const auto file = juce::File (folder).getChildFile (name); file.existsAsFile())
            return file;
    return {};
}

/** A JACK server on the dummy back-end, which needs no sound card, running until the test ends.
    One name for every run: JACK keeps a machine-wide registry of a few server names, and a server
    that was killed leaves its entry behind until one of the same name starts. Tests that start it
    share a ctest resource lock. */
class DummyJackServer
{
public:
    explicit DummyJackServer (const juce::StringArray& environment)
        : server (jackdForThisTest(), environment, { "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "512" })
    {
    }

    /** Whether the server answers; says why not in `why`. */
    bool answers (const juce::File& workingFolder, juce::String& why) const
    {
        why = server.standardError();
        return runProgram (jackTool ("jack_wait"), { "-w", "-t", "10" }, workingFolder).exitStatus == 0;
    }

    /** Every port the server has, one per line. */
    static juce::String ports (const juce::File& workingFolder) { return runProgram (jackTool ("jack_lsp"), {}, workingFolder).standardOutput; }

    static constexpr auto name = "quorl-test";

private:
    /** Points the JACK tools and clients this test starts at the server, before it starts. */
    static juce::String jackdForThisTest()
    {
        setenv ("JACK_DEFAULT_SERVER", name, 1);
        return "jackd";
    }

    StartedProgram server;
};
} // namespace quorl::test
