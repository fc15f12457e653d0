/*
 * Holds parseUntrustedXml to two promises: text that the framework's parser cannot survive comes
 * back as null, and ordinary documents give the same tree as that parser.
 */
#include <UntrustedXml.h>

#include <gtest/gtest.h>

namespace
{
// A juce::String rather than a literal, so that + can join it to the texts below.
const juce::String declaration { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" };
} // namespace

// Each of these hangs or overflows the stack in the framework's parser; all must come back refused.
TEST (UntrustedXml, TextThatWouldHangOrCrashTheParserIsRefused)
{
    // In the fifth case the character references 60 and 62 stand for angle brackets, so the entity
    // only turns into an instruction followed by text once it is expanded.
    const std::pair<const char*, juce::String> cases[] = {
        { "instruction then text inside an element", "<A><?x?>t</A>" },
        { "the same after a declaration", declaration + "<PARAMETERS><?pi?>0.5</PARAMETERS>" },
        { "an instruction after the declaration", declaration + "<?x?><A/>" },
        { "an entity that contains itself", "<!DOCTYPE r [<!ENTITY a \"x&a;y\">]><r>&a;</r>" },
        { "an entity that expands to the hanging pattern",
          "<!DOCTYPE r [<!ENTITY a \"&#60;b&#62;&#60;?x?&#62;t&#60;/b&#62;\">]><r>&a;</r>" },
        { "a lower-case document type", "<!doctype r><r/>" },
        { "an unterminated declaration", "<?xml version=\"1.0\"" },
    };

    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (quorl::parseUntrustedXml (text), nullptr);
    }
}

TEST (UntrustedXml, OrdinaryDocumentsParseAsTheFrameworkParsesThem)
{
    // The last case spells an instruction with escapes, which makes it plain text that must not be
    // refused.
    const juce::String cases[] = {
        "<PARAMETERS><PARAM id=\"tone\" value=\"0.5\"/></PARAMETERS>",
        declaration + "\n<PARAMETERS><PARAM id=\"tone\" value=\"0.5\"/></PARAMETERS>\n",
        "  \n" + declaration + "<!-- a comment --><PARAMETERS><!-- c -->text</PARAMETERS>",
        declaration + "<PARAMETERS note=\"&lt;?x?&gt;\">&lt;?x?&gt; &amp;</PARAMETERS>",
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text);
        const auto ours = quorl::parseUntrustedXml (text);
        // This goes straight to the framework's parser, so no text from the refused table may be
        // added to these cases.
        const auto theirs = juce::parseXML (text);
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (theirs, nullptr);
        // Passing false makes the order of attributes count too.
        EXPECT_TRUE (ours->isEquivalentTo (theirs.get(), false));
    }
}
