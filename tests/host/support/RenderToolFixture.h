#pragma once

#include "AudioFixtures.h"
#include "BuiltArtefacts.h"
#include "ProgramRun.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace quorl::test
{
/** Runs ombrel-render against the built bundle from a scratch folder of its own. */
class RenderToolTest : public ::testing::Test
{
protected:
    /** The built bundle comes first, so a test's own --bundle overrides it. */
    ProgramRun render (const juce::StringArray& arguments) const
    {
        juce::StringArray all { "--bundle", builtBundle().getFullPathName() };
        all.addArray (arguments);
        return runProgram (renderTool(), all, folder.get());
    }

    /** A render whose output the test needs: fails the test, with the tool's message, if it fails. */
    WavContents renderToFile (const juce::StringArray& arguments, const juce::String& outputName)
    {
        auto all = arguments;
        all.addArray ({ "--float", "-o", outputName });
        const auto run = render (all);
        EXPECT_EQ (run.exitStatus, 0) << run.standardError;
        return readWav (folder / outputName);
    }

    ScratchFolder folder;
};
} // namespace quorl::test
