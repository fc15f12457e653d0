/*
 * Drives a processor's preset manager against real files under a home folder of the test's own,
 * checking both the bytes on disk and the parameter values in the processor. Tests set parameters,
 * then save, load, list, read or delete presets by name and compare value snapshots, file contents
 * or exact error messages. Files planted by hand cover what may turn up in the folder: broken XML,
 * foreign roots, pipes, devices and folders. The home must be in place before a processor is
 * built, because building one creates the presets folder.
 */
#include "support/NestedDocument.h"
#include "support/ProcessorHelpers.h"
#include "support/ScopedHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorl::test;
using quorl::presets::PresetManager;

namespace
{
juce::File presetsFolderUnder (const juce::File& home)
{
    return home.getChildFile (".config/Quorl Audio/Quorl Ombrel/Presets");
}

/** A processor and a preset manager on a fresh folder of their own. */
struct PresetFixture : testing::Test
{
    // Members are built in this order and destroyed in reverse. The home has to come before the
    // processor, whose constructor creates folders under it, and the processor before the
    // reference into it.
    ScopedHome home;
    QuorlAudioProcessor processor;
    juce::File folder = presetsFolderUnder (home.getFolder());
    PresetManager& manager = *processor.presetManager;

    void writeFile (const juce::String& fileName, const juce::String& content)
    {
        // A failed ASSERT is recorded but leaves only this helper, not the calling test, which
        // then runs on without the file.
        ASSERT_TRUE (folder.getChildFile (fileName).replaceWithText (content));
    }
};

const juce::String declaration { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" };
} // namespace

TEST_F (PresetFixture, FileIsTheParameterTreeInTheDefaultTextFormat)
{
    ASSERT_TRUE (manager.savePreset ("Night Tape").wasOk());
    const auto file = folder.getChildFile ("Night_Tape.preset");
    ASSERT_TRUE (file.existsAsFile());

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto text = bytes.toString();
    // The ghost parameter comes first because the tree is sorted by id. A blank line separates
    // declaration and root, unlike in a state block, which stays on one line.
    EXPECT_TRUE (text.startsWith (declaration + "\r\n\r\n<PARAMETERS>\r\n  <PARAM id=\"ghost\" value=\"0.0\"/>\r\n"));
    EXPECT_TRUE (text.endsWith ("</PARAMETERS>\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // Looked up in the raw bytes, since a String ends at the first zero and would hide a
    // terminator written to the file.
    EXPECT_NE (static_cast<const char*> (bytes.getData())[bytes.getSize() - 1], 0);

    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 40);
}

TEST_F (PresetFixture, SaveThenLoadRestoresAllParameters)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (juce::Random (parameter->getParameterIndex() + 11).nextFloat());
    const auto saved = allValues (processor);
    ASSERT_TRUE (manager.savePreset ("Round Trip").wasOk());

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    // Without this check the test could pass although loading did nothing: the defaults must
    // differ from what was saved.
    ASSERT_NE (allValues (processor), saved);

    ASSERT_TRUE (manager.loadPreset ("Round Trip").wasOk());
    // The comparison is exact, so the text in the file has to carry enough digits to give back the
    // same floats.
    EXPECT_EQ (allValues (processor), saved);
    // Either spelling of the name reaches the same file.
    EXPECT_TRUE (manager.loadPreset ("Round_Trip").wasOk());
}

TEST (PresetNames, SanitisingKeepsOnlySafeCharacters)
{
    // Spaces at the ends are trimmed, each inner space becomes one underscore, and characters
    // outside the kept set are dropped. Thus "  Glow! 2  " loses its outer spaces and its "!" and
    // ends as "Glow_2", while "a  b" gets two underscores, not one.
    const std::pair<juce::String, juce::String> cases[] = {
        { "Night Tape", "Night_Tape" },
        { "  Glow! 2  ", "Glow_2" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 Noir"), "Caf_Noir" },
        { "../up", "up" },
        { "a  b", "a__b" },
        { "Tape-Kiss_2", "Tape-Kiss_2" },
        { "", "" },
        { "!!!", "" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ (PresetManager::sanitizePresetName (input), expected) << input;
}

TEST_F (PresetFixture, HostileNamesNeverLeaveTheFolder)
{
    const juce::String hostile[] = {
        "../x", "../../etc/passwd", "/etc/passwd", "..", ".", "~/x", "a/../../b", "C:\\evil",
        juce::String ("nul") + juce::String::charToString (0) + "after", "tab\there\nnewline\r",
        juce::String::fromUTF8 ("\xe2\x80\xae" "gnp.exe"), juce::String::fromUTF8 ("\xd0\x9f\xd1\x80\xd0\xb8"),
        juce::String::repeatedString ("long", 200),
    };
    for (const auto& name : hostile)
    {
        SCOPED_TRACE (name);
        const auto file = manager.getPresetFile (name);
        // Holds even for names such as "..", of which nothing is left once sanitised: the result
        // is still a direct child of the folder.
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_FALSE (PresetManager::sanitizePresetName (name).containsAnyOf ("./\\"));
        manager.savePreset (name); // may fail (a very long name), but never writes elsewhere
    }

    juce::Array<juce::File> everything;
    home.getFolder().findChildFiles (everything, juce::File::findFiles, true, "*");
    for (const auto& f : everything)
        EXPECT_EQ (f.getParentDirectory(), folder) << f.getFullPathName();
}

// The framework reads "~x" as a path of its own, which lands in the working folder when no user
// "x" exists: no operation may reach a file there, whatever the name.
TEST_F (PresetFixture, NamesTheFrameworkReadsAsPathsReachNoFileOutside)
{
    const auto outside = home.getFolder().getChildFile ("cwd");
    ASSERT_TRUE (outside.createDirectory());
    const juce::String names[] = { "~x", "~nobody-here", "~" };
    // The path is joined as text because getChildFile would take a name starting with a tilde as a
    // path of its own and not put it under this folder.
    const auto outsideFile = [&outside] (const juce::String& name) { return juce::File (outside.getFullPathName() + "/" + name + ".preset"); };
    for (const auto& name : names)
        ASSERT_TRUE (outsideFile (name).replaceWithText (declaration + "<PARAMETERS><PARAM id=\"ghost\" value=\"0.9\"/></PARAMETERS>"));

    // The working folder belongs to the whole process, so it has to be put back for later tests.
    // The loop uses only EXPECT checks, which do not return, so the restoring line is reached even
    // after a failed check.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    outside.setAsCurrentWorkingDirectory();
    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        juce::ValueTree tree;
        EXPECT_EQ (manager.readPreset (name, tree).getErrorMessage(), "Preset file does not exist.");
        EXPECT_EQ (manager.loadPreset (name).getErrorMessage(), "Preset file does not exist.");
        EXPECT_EQ (manager.deletePreset (name).getErrorMessage(), "Preset file does not exist.");
        EXPECT_TRUE (outsideFile (name).existsAsFile());
    }
    previous.setAsCurrentWorkingDirectory();
    EXPECT_NE (processor.valueTreeState.getRawParameterValue ("ghost")->load(), 0.9f);
}

TEST_F (PresetFixture, ANameWithNothingLeftIsRefused)
{
    // It would write the hidden ".preset", which no name could load again.
    for (const auto* name : { "?!", "", "   ", "\xc3\xa9" })
    {
        SCOPED_TRACE (name);
        // The last name holds bytes above 127, which juce::String does not accept from a plain
        // char pointer, hence the explicit UTF-8 wrapper.
        EXPECT_EQ (manager.savePreset (juce::CharPointer_UTF8 (name)).getErrorMessage(), "Could not write preset file.");
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetFixture, ListingSortsIgnoringCaseAndEveryListedNameLoads)
{
    for (const auto* name : { "beta.preset", "Alpha.preset", "gamma.preset", "My Preset.preset", "notes.txt",
                              "beta.preset.bak", ".preset" })
        writeFile (name, declaration + "<PARAMETERS/>");
    folder.getChildFile ("sub").createDirectory();
    writeFile ("sub/hidden.preset", declaration + "<PARAMETERS/>");
    // This and the next two entries have the right ending but are not regular files: a folder, a
    // pipe whose opening for reading waits for a writer, and a link to a device that never ends.
    folder.getChildFile ("folder.preset").createDirectory();
    ASSERT_EQ (::mkfifo (folder.getChildFile ("fifo.preset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("zero.preset"), false));

    const auto names = manager.listPresetNames();
    // Order by character code would put "My Preset" before "beta", since capitals come before
    // small letters there.
    EXPECT_EQ (names, (juce::StringArray { "Alpha", "beta", "gamma", "My Preset" }));

    // A hand-named file lists with its space and loads by that name.
    for (const auto& name : names)
        EXPECT_TRUE (manager.loadPreset (name).wasOk()) << name;
    EXPECT_EQ (manager.loadPreset ("folder").getErrorMessage(), "Preset file does not exist.");
}

TEST_F (PresetFixture, SavingRecreatesARemovedFolder)
{
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (manager.savePreset ("Back Again").wasOk());
    EXPECT_TRUE (folder.getChildFile ("Back_Again.preset").existsAsFile());
}

TEST_F (PresetFixture, UnreadableFilesChangeNothing)
{
    // Differs from the 0.1 written in the files below, so even a partly applied file would change
    // the snapshot.
    setValue (processor, "tone", 0.5f);
    const auto before = allValues (processor);

    // Each file is refused for its own reason but must give the same error. The oversized one is
    // well-formed and just over 1 MiB, so only its size speaks against it. The looping one has an
    // instruction followed by text inside the root, on which the framework's parser would not
    // return.
    const std::pair<const char*, juce::String> files[] = {
        { "empty", "" },
        { "truncated", declaration + "<PARAMETERS><PARAM id=\"tone\" value=\"0.1\"/>" },
        { "garbage", "tone = 0.1" },
        { "looping", declaration + "<PARAMETERS><?pi?>0.5<PARAM id=\"tone\" value=\"0.1\"/></PARAMETERS>" },
        { "nested", nestedDocument (30000) }, // would overflow the stack
        { "oversized", declaration + "<PARAMETERS>" + juce::String::repeatedString (" ", 1024 * 1024) + "</PARAMETERS>" },
    };
    for (const auto& [name, content] : files)
    {
        SCOPED_TRACE (name);
        writeFile (juce::String (name) + ".preset", content);
        EXPECT_EQ (manager.loadPreset (name).getErrorMessage(), "Preset file is not valid XML.");
        EXPECT_EQ (allValues (processor), before);
    }

    // Neither blocks nor reads forever.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("fifo.preset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("zero.preset"), false));
    for (const auto* name : { "missing", "fifo", "zero" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (manager.loadPreset (name).getErrorMessage(), "Preset file does not exist.");
        EXPECT_EQ (allValues (processor), before);
    }
}

TEST_F (PresetFixture, ForeignOrPartialTreesChangeOnlyWhatTheyNameAndStayInRange)
{
    setValue (processor, "ghost", 0.3f);
    auto expected = allValues (processor);

    writeFile ("foreign.preset", declaration + "<SOMETHING><PARAM id=\"tone\" value=\"0.25\"/>"
                                 "<PARAM id=\"intensity\" value=\"7\"/><PARAM id=\"ghost\" value=\"nan\"/></SOMETHING>");
    ASSERT_TRUE (manager.loadPreset ("foreign").wasOk());
    // In allValues, intensity is at 0 and tone at 1, unlike in the saved tree, which is sorted by
    // id. The stored intensity of 7 ends at the top of its range, 1, and the "nan" leaves ghost at
    // 0.3.
    expected[1] = 0.25f;
    expected[0] = 1.0f;
    EXPECT_EQ (allValues (processor), expected);
}

TEST_F (PresetFixture, ReadsUtf16FilesWithAByteOrderMark)
{
    const juce::String text (declaration + "<PARAMETERS><PARAM id=\"tone\" value=\"0.25\"/></PARAMETERS>");
    juce::MemoryOutputStream utf16;
    // The bytes 0xff 0xfe mark little-endian UTF-16. They are written by hand because the false
    // passed to writeText leaves the mark out. The declaration inside still claims UTF-8, so the
    // mark has to win over it.
    utf16.writeByte (static_cast<char> (0xff));
    utf16.writeByte (static_cast<char> (0xfe));
    utf16.writeText (text, true, false, nullptr);
    ASSERT_TRUE (folder.getChildFile ("wide.preset").replaceWithData (utf16.getData(), utf16.getDataSize()));

    ASSERT_TRUE (manager.loadPreset ("wide").wasOk());
    EXPECT_FLOAT_EQ (valueOf (processor, "tone"), 0.25f);
}

TEST_F (PresetFixture, SavingAgainOverwritesInPlace)
{
    setValue (processor, "intensity", 0.1f);
    ASSERT_TRUE (manager.savePreset ("Same").wasOk());
    setValue (processor, "intensity", 0.9f);
    ASSERT_TRUE (manager.savePreset ("Same").wasOk());

    EXPECT_EQ (manager.listPresetNames(), juce::StringArray { "Same" });
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // A third value, equal to neither save, so reading 0.9 afterwards shows that the load took the
    // second one.
    setValue (processor, "intensity", 0.5f);
    ASSERT_TRUE (manager.loadPreset ("Same").wasOk());
    EXPECT_FLOAT_EQ (valueOf (processor, "intensity"), 0.9f);
}

namespace
{
/** Marks a file immutable, so that even root cannot replace it, for as long as it lives. */
struct ScopedImmutable
{
    // A descriptor open for reading is enough for these flag calls. Setting the immutable flag
    // needs a privilege on Linux and a file system that supports it, so active can stay false and
    // the caller has to check it.
    explicit ScopedImmutable (const juce::File& file)
        : fd (open (file.getFullPathName().toRawUTF8(), O_RDONLY))
    {
        if (fd >= 0 && ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            const auto locked = flags | FS_IMMUTABLE_FL;
            active = ioctl (fd, FS_IOC_SETFLAGS, &locked) == 0;
        }
    }

    ~ScopedImmutable()
    {
        // The lock is local to the test and so ends before the fixture does; a file still
        // immutable could not be deleted.
        if (active)
            ioctl (fd, FS_IOC_SETFLAGS, &flags);
        if (fd >= 0)
            close (fd);
    }

    int fd;
    int flags = 0;
    bool active = false;
};
} // namespace

TEST_F (PresetFixture, AFailedWriteLeavesTheOldFileAsItWas)
{
    ASSERT_TRUE (manager.savePreset ("Kept").wasOk());
    const auto file = folder.getChildFile ("Kept.preset");
    juce::MemoryBlock before;
    file.loadFileAsData (before);

    // An immutable file can be neither written, deleted nor replaced by a rename, so saving fails
    // whichever of these it tries.
    const ScopedImmutable lock (file);
    if (! lock.active)
        GTEST_SKIP() << "this file system cannot lock a file against its owner";

    setValue (processor, "intensity", 0.99f);
    EXPECT_EQ (manager.savePreset ("Kept").getErrorMessage(), "Could not write preset file.");
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (PresetFolders, AFolderThatCannotExistFailsCleanly)
{
    // No fixture here: the blocking file must be there before the processor is built, and the
    // fixture builds one at once.
    ScopedHome home;
    // The vendor folder's place is taken by a file, so nothing below it can be created.
    home.getFolder().getChildFile (".config").createDirectory();
    ASSERT_TRUE (home.getFolder().getChildFile (".config/Quorl Audio").replaceWithText ("not a folder"));

    QuorlAudioProcessor processor;
    auto& manager = *processor.presetManager;
    EXPECT_EQ (manager.savePreset ("x").getErrorMessage(), "Could not write preset file.");
    EXPECT_TRUE (manager.listPresetNames().isEmpty());
    EXPECT_EQ (manager.loadPreset ("x").getErrorMessage(), "Preset file does not exist.");
}

TEST (PresetFolders, TheProcessorCreatesBothFoldersOnce)
{
    ScopedHome home;
    const auto folder = presetsFolderUnder (home.getFolder());
    ASSERT_FALSE (folder.getParentDirectory().exists());

    { QuorlAudioProcessor first; }
    ASSERT_TRUE (folder.isDirectory());
    ASSERT_TRUE (folder.getChildFile ("keep.preset").replaceWithText (declaration + "<PARAMETERS/>"));
    // Read after keep.preset is written, so that writing it cannot count as a change.
    const auto created = folder.getCreationTime();

    { QuorlAudioProcessor second; }
    EXPECT_EQ (folder.getCreationTime(), created);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (folder.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (PresetFixture, ReadingLooksWithoutApplyingAndDeletingRemovesTheFile)
{
    setValue (processor, "ghost", 0.75f);
    ASSERT_TRUE (manager.savePreset ("Look").wasOk());
    // The live value now differs from the saved 0.75, so a read that also applied the preset would
    // be seen below.
    setValue (processor, "ghost", 0.25f);

    juce::ValueTree tree;
    ASSERT_TRUE (manager.readPreset ("Look", tree).wasOk());
    EXPECT_EQ (tree.getNumChildren(), 40);
    EXPECT_FLOAT_EQ (static_cast<float> (tree.getChildWithProperty ("id", "ghost").getProperty ("value")), 0.75f);
    EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue ("ghost")->load(), 0.25f);

    writeFile ("Broken.preset", "tone = 0.1");
    EXPECT_EQ (manager.readPreset ("Broken", tree).getErrorMessage(), "Preset file is not valid XML.");
    EXPECT_EQ (manager.readPreset ("Missing", tree).getErrorMessage(), "Preset file does not exist.");

    ASSERT_TRUE (manager.deletePreset ("Look").wasOk());
    EXPECT_FALSE (folder.getChildFile ("Look.preset").exists());
    EXPECT_EQ (manager.deletePreset ("Look").getErrorMessage(), "Preset file does not exist.");
    // Listing goes by file name, not content, so a preset that cannot be parsed still appears.
    EXPECT_EQ (manager.listPresetNames(), juce::StringArray ("Broken"));

    // A file named by hand goes by its listed name.
    writeFile ("By Hand.preset", declaration + "<PARAMETERS/>");
    // The sanitised form would be By_Hand, for which there is no file, so deletion has to find the
    // name as listed.
    ASSERT_TRUE (manager.deletePreset ("By Hand").wasOk());
    EXPECT_FALSE (folder.getChildFile ("By Hand.preset").exists());
}
