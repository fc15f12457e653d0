#include "support/NestedDocument.h"

#include <state/UntrustedXml.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{
const std::string declaration { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" };

std::unique_ptr<juce::XmlElement> parse (const std::string& bytes)
{
    return quorl::parseUntrustedXml (bytes.data(), bytes.size());
}
} // namespace

TEST (UntrustedXml, Utf8MustBeWellFormed)
{
    const std::pair<std::string_view, bool> cases[] = {
        { "plain ASCII", true },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true },
        { "\xed\x9f\xbf \xef\xbf\xbf \xf4\x8f\xbf\xbf", true }, // the last code points before each gap
        { "\xd7\xc0", false },         // a lead byte paired with a byte that is no continuation
        { "ok \xe2\x82", false },      // cut short at the end
        { "\x80", false },             // a continuation byte on its own
        { "\xc0\xaf", false },         // overlong
        { "\xe0\x80\xaf", false },     // overlong
        { "\xed\xa0\x80", false },     // a surrogate
        { "\xf4\x90\x80\x80", false }, // past U+10FFFF
        { "\xf5\x80\x80\x80", false },
        { "\xff", false },
        { "\xe2\x28\xa1", false },
        { { "ok \xe2\x82\xac", 5 }, false }, // the given size cuts the character the next byte completes
    };

    for (const auto& [bytes, valid] : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (bytes.data(), static_cast<int> (bytes.size())));
        EXPECT_EQ (quorl::isStrictUtf8 (bytes.data(), bytes.size()), valid);
    }
}

// The framework's parser hangs, overflows the stack or reads past the end on most of these; the
// others fall under the same rules.
TEST (UntrustedXml, TextThatWouldHangOrCrashTheParserIsRefused)
{
    const auto deep = juce::String::repeatedString ("<B>", 100000).toStdString();
    const std::pair<const char*, std::string> cases[] = {
        { "instruction then text inside an element", "<A><?x?>t</A>" },
        { "the same after a declaration", declaration + "<PARAMETERS><?pi?>0.5</PARAMETERS>" },
        { "an instruction after the declaration", declaration + "<?x?><A/>" },
        { "an entity that contains itself", "<!DOCTYPE r [<!ENTITY a \"x&a;y\">]><r>&a;</r>" },
        { "an entity that expands to the hanging pattern",
          "<!DOCTYPE r [<!ENTITY a \"&#60;b&#62;&#60;?x?&#62;t&#60;/b&#62;\">]><r>&a;</r>" },
        { "a lower-case document type", "<!doctype r><r/>" },
        { "an unterminated declaration", "<?xml version=\"1.0\"" },
        { "malformed UTF-8 inside a document", declaration + "<A b=\"\xd7\xc0\"/>" },
        { "malformed UTF-8 right before the end", declaration + "<A/>\xf0" },
        { "nesting one level past the limit", quorl::test::nestedDocument (257).toStdString() },
        { "nesting that overflows the stack", quorl::test::nestedDocument (30000).toStdString() },
        // The parser skips an unknown entity up to the next ';', and ends an element at a stray
        // quote: a check that read either differently would miss the nesting after it.
        { "nesting hidden behind an unknown entity",
          "<A>&q <B x=\" ;" + quorl::test::nestedDocument (30000).fromFirstOccurrenceOf ("?>", false, false).toStdString() + "</A>" },
        { "nesting hidden behind a stray quote",
          "<A \">" + juce::String::repeatedString ("<B>", 30000).toStdString() + "\"</A>" },
        // The parser looks for a comment's end only after the four characters that open it.
        { "nesting after a comment that seems to close itself", "<!--> <A/> -->" + deep },
        { "the same with one more dash", "<!---> <A/> -->" + deep },
        { "nesting hidden in a seeming CDATA section", "<A><!--> <![CDATA[ -->" + deep + "]]></A>" },
    };

    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (parse (text), nullptr);
    }
}

TEST (UntrustedXml, OrdinaryDocumentsParseAsTheFrameworkParsesThem)
{
    const std::string cases[] = {
        "<PARAMETERS><PARAM id=\"tone\" value=\"0.5\"/></PARAMETERS>",
        declaration + "\n<PARAMETERS><PARAM id=\"tone\" value=\"0.5\"/></PARAMETERS>\n",
        "  \n" + declaration + "<!-- a comment --><PARAMETERS><!-- c -->text</PARAMETERS>",
        declaration + "<PARAMETERS note=\"&lt;?x?&gt; caf\xc3\xa9\">&lt;?x?&gt; &amp;</PARAMETERS>",
        "<A b='/>' c=\"x>y\" d=\"&#60;&#x3E;&QUOT;\"><![CDATA[<B><C>]]><D\n e = \"1\"/>t</A>trailing <junk",
        quorl::test::nestedDocument (256).toStdString(),
        "<!--> not yet -->\n<!---> still not --><A><!--> <B> --><![CDATA[ ]> <C> ]]]><D/></A>",
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text);
        const auto ours = parse (text);
        const auto theirs = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (theirs, nullptr);
        EXPECT_TRUE (ours->isEquivalentTo (theirs.get(), false));
    }
}

TEST (UntrustedXml, ReadsByteOrderMarksAndStopsAtAZeroByte)
{
    const std::string document { "<A b=\"caf\xc3\xa9\"/>" };
    const auto utf16 = [&] (bool bigEndian) {
        const auto text = juce::String::fromUTF8 (document.data(), static_cast<int> (document.size()));
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
        for (auto c : text)
        {
            const auto hi = static_cast<char> (c >> 8), lo = static_cast<char> (c & 0xff);
            bytes += bigEndian ? std::string { hi, lo } : std::string { lo, hi };
        }
        return bytes;
    };

    const std::pair<const char*, std::string> cases[] = {
        { "UTF-8 with a byte-order mark", "\xef\xbb\xbf" + document },
        { "UTF-16, little-endian", utf16 (false) },
        { "UTF-16, big-endian", utf16 (true) },
        { "anything after a zero byte", document + std::string (1, '\0') + "\xff<?x?>" },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        const auto xml = parse (bytes);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("b"), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    }
}
