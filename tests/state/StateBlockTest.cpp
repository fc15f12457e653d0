/*
 * Checks the binary block in which the processor hands its parameters to a host: four magic bytes,
 * a 32-bit little-endian text length, the XML as UTF-8 and a closing zero byte. Some tests save
 * and inspect or reload real blocks; others frame XML by hand, with wrong lengths or broken bytes
 * where needed, and pass it to setStateInformation. The result is judged by comparing parameter
 * values before and after, so a refused block shows as an unchanged snapshot.
 */
#include "support/NestedDocument.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using quorl::test::allValues;
using quorl::test::setValue;
using quorl::test::valueOf;

juce::MemoryBlock saveState (QuorlAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** A state block around `xml`, with the length field set to `length` (-1: the text's length). */
juce::MemoryBlock blockWith (const juce::String& xml, int64_t length = -1, bool trailingZero = true)
{
    juce::MemoryOutputStream out;
    // The stream writes integers with the low byte first, so this constant comes out as the
    // characters "VC2!".
    out.writeInt (0x21324356);
    // A negative argument asks for the true length, so a negative length field has to be passed as
    // its unsigned 32-bit form. For example, -5 & 0xffffffff arrives as 4294967291, is not below
    // zero, and the cast to int turns it back into -5 in the block.
    out.writeInt (static_cast<int> (length < 0 ? static_cast<int64_t> (xml.getNumBytesAsUTF8()) : length));
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    if (trailingZero)
        out.writeByte (0);
    return out.getMemoryBlock();
}

/** The same, for text given as raw bytes (which may be anything but UTF-8). */
juce::MemoryBlock blockWithBytes (const std::string& xml)
{
    // Takes a std::string because its bytes go into the block unchanged, even where they form no
    // valid UTF-8.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

void loadState (QuorlAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

const juce::String declaration { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" };

juce::String paramsDocument (const juce::String& params, const juce::String& root = "PARAMETERS")
{
    return declaration + " <" + root + ">" + params + "</" + root + ">";
}
} // namespace

TEST (StateBlock, FreshStateHasTheFramedSingleLineLayout)
{
    QuorlAudioProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field counts the text alone: the 8 bytes of header before it and the zero after
    // it make up the 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)), block.getSize() - 9);
    EXPECT_TRUE (text.startsWith (declaration + " <PARAMETERS>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getNumChildElements(), 40);

    // The tree lists parameters sorted by id in character-code order.
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
        ids.add (child->getStringAttribute ("id"));
    EXPECT_EQ (ids[0], "ghost");
    EXPECT_EQ (ids[6], "sequencerLength");
    EXPECT_EQ (ids[7], "step0");
    EXPECT_EQ (ids[8], "step1");
    // Character order compares digit by digit, so step10 comes right after step1 and before step2.
    EXPECT_EQ (ids[9], "step10");
    EXPECT_EQ (ids[39], "tone");
}

TEST (StateBlock, SavingReplacesTheDestinationContents)
{
    QuorlAudioProcessor processor;
    // Starts with 5000 zero bytes; being equal to a block saved into an empty one means that
    // neither the old size nor the old contents survive.
    juce::MemoryBlock block (5000, true);
    processor.getStateInformation (block);
    EXPECT_EQ (block, saveState (processor));
}

TEST (StateBlock, RoundTripRestoresEveryParameter)
{
    QuorlAudioProcessor source;
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (juce::Random (parameter->getParameterIndex()).nextFloat());
    const auto saved = allValues (source);

    QuorlAudioProcessor target;
    loadState (target, saveState (source));
    const auto restored = allValues (target);
    ASSERT_EQ (restored.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_FLOAT_EQ (restored[i], saved[i]) << i;
}

TEST (StateBlock, UnusableBlocksChangeNothing)
{
    const auto intensityOnly = paramsDocument ("<PARAM id=\"intensity\" value=\"0.9\"/>");
    const auto asText = (declaration + "<PARAMETERS/>");
    // The raw bytes replace the "@@" only after the document has become a std::string, since a
    // juce::String is meant to hold valid text. The rest stays well-formed, so a reader that let
    // the bytes pass would set intensity to 0.9.
    const auto withNote = [] (const char* rawBytes) {
        auto text = paramsDocument ("<PARAM id=\"intensity\" value=\"0.9\" note=\"@@\"/>").toStdString();
        return text.replace (text.find ("@@"), 2, rawBytes);
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    // Just a header, four bytes of magic and four of length, which promises four bytes of text
    // that are not there.
    juce::MemoryBlock eightBytes = blockWith ("", 4, false);
    eightBytes.setSize (8);
    // The cut at 60 falls inside the parameter: the declaration takes 38 bytes and the space with
    // the opening root tag 13, which leaves 9 for "<PARAM id". With length zero the full document
    // is still in the block, but the field is what counts.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", eightBytes },
        { "plain XML instead of the magic", juce::MemoryBlock (asText.toRawUTF8(), asText.getNumBytesAsUTF8()) },
        { "zero length", blockWith (intensityOnly, 0) },
        { "negative length", blockWith (intensityOnly, -5 & 0xffffffff) },
        { "malformed XML", blockWith (declaration + "<PARAMETERS><PARAM id=\"intensity\" value=\"0.9\">") },
        { "not XML at all", blockWith ("intensity=0.9") },
        { "text cut before the root closes", blockWith (intensityOnly, 60) },
        // Not UTF-8: the framework's parser would read past the end of such text.
        { "invalid UTF-8 in a well-formed document", blockWithBytes (withNote ("\xff\xfe")) },
        { "a lead byte paired with a byte that is no continuation", blockWithBytes (withNote ("\xd7\xc0")) },
        // The framework's parser would never return on these.
        { "an instruction followed by text inside the root",
          blockWith (paramsDocument ("<?pi?>0.5<PARAM id=\"intensity\" value=\"0.9\"/>")) },
        { "a document type whose entity contains itself",
          blockWith ("<!DOCTYPE r [<!ENTITY a \"x&a;y\">]><PARAMETERS>&a;</PARAMETERS>") },
        { "a truncated UTF-8 sequence at the end",
          blockWithBytes (paramsDocument ("<PARAM id=\"intensity\" value=\"0.9\"/>").toStdString() + "\xf0") },
        // The framework's parser would overflow the stack and take the host down.
        { "elements nested 30,000 deep", blockWith (quorl::test::nestedDocument (30000)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuorlAudioProcessor processor;
        setValue (processor, "tone", 0.5f);
        const auto before = allValues (processor);
        loadState (processor, c.block);
        EXPECT_EQ (allValues (processor), before);
    }
}

TEST (StateBlock, LengthPastTheDataIsCutToWhatIsThere)
{
    // What lies in memory after the handed-over bytes must not be read: here it would spoil the parse.
    auto block = blockWith (paramsDocument ("<PARAM id=\"intensity\" value=\"0.9\"/>"), 100000, false);
    // Taken before the extra bytes are appended, so the processor is told of a size that ends
    // where the document does.
    const auto handedOver = block.getSize();
    block.append ("<broken", 7);

    QuorlAudioProcessor processor;
    processor.setStateInformation (block.getData(), static_cast<int> (handedOver));
    EXPECT_FLOAT_EQ (valueOf (processor, "intensity"), 0.9f);
}

TEST (StateBlock, PartialAndForeignTreesChangeOnlyWhatTheyName)
{
    QuorlAudioProcessor processor;
    setValue (processor, "ghost", 0.4f);
    auto before = allValues (processor);

    loadState (processor, blockWith (paramsDocument ("<PARAM id=\"intensity\" value=\"0.75\"/><PARAM id=\"nosuch\" value=\"1\"/>")));
    // Index 0 is intensity. The unknown id is skipped without spoiling the rest of the tree.
    before[0] = 0.75f;
    EXPECT_EQ (allValues (processor), before);

    loadState (processor, blockWith (declaration + " <SOMETHING/>"));
    EXPECT_EQ (allValues (processor), before);
    // The root's name is not checked but taken over into the live state, even though no value
    // changed.
    EXPECT_EQ (processor.valueTreeState.copyState().getType().toString(), "SOMETHING");
}

TEST (StateBlock, ValuesAreClampedAndNonFiniteOnesIgnored)
{
    struct Case
    {
        const char* id;
        const char* stored;
        float expected; // NAN: the value it had before
    };
    // A number must fill the whole text: "0.25 dB" and "0,25" are ignored and not read as 0.25 or
    // 0, while a leading plus sign is accepted.
    const Case cases[] = {
        { "intensity", "5", 1.0f },
        { "outputTrim", "-100", -18.0f },
        { "sequencerLength", "1e300", 32.0f },
        { "tone", "nan", NAN },
        { "tone", "inf", NAN },
        { "tone", "-inf", NAN },
        { "tone", "loud", NAN },
        { "tone", "", NAN },
        { "tone", "0.25", 0.25f },
        { "tone", "+0.25", 0.25f },
        { "tone", "0.25 dB", NAN },
        { "tone", "0,25", NAN },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + "=" + c.stored);
        QuorlAudioProcessor processor;
        setValue (processor, c.id, 0.5f);
        // Read back and not taken to be 0.5, so whatever the parameter's range made of that value
        // is already in it.
        const auto before = valueOf (processor, c.id);
        loadState (processor, blockWith (paramsDocument ("<PARAM id=\"" + juce::String (c.id) + "\" value=\"" + c.stored + "\"/>")));

        const auto after = valueOf (processor, c.id);
        EXPECT_TRUE (std::isfinite (after));
        // NAN serves as a marker here and is tested with isnan, because it compares unequal even
        // to itself.
        EXPECT_FLOAT_EQ (after, std::isnan (c.expected) ? before : c.expected);
    }
}
