/*
 * Walks an XML document once, without building a tree, to find out whether its elements stay
 * within a given depth and its syntax within a small known subset. One cursor moves forward
 * through the text: the scan loop reads an opening tag, then consumes content until a child
 * element starts or the root closes. The helpers share that cursor, so each must be called with it
 * at the construct it reads. A helper that finds its construct malformed returns false, which ends
 * the scan as a refusal.
 */
#include "XmlNesting.h"

#include <cstring>

namespace quorl
{
namespace
{
    // The cursor points into the caller's string, which must outlive the scanner. One scanner
    // serves one scan, since nothing moves the cursor back.
    class PlainXmlScanner
    {
    public:
        explicit PlainXmlScanner (const juce::String& text) : p (text.getCharPointer()) {}

        bool scanWithin (int maxDepth)
        {
            for (;;)
            {
                skipSpace();
                if (! startsWith ("<!--"))
                    break;
                if (! skipSection ("<!--", "-->"))
                    return false;
            }

            if (*p != '<')
                return false;

            // One loop instead of recursion, so that the check itself cannot run out of stack.
            for (int depth = 0;;)
            {
                // At the '<' of an element, which sits one level below the open ones.
                bool opens = false;
                // With maxDepth 2, the c in <a><b><c/></b></a> is met at depth 2, and 2 + 1 > 2
                // refuses it although it closes itself.
                if (depth + 1 > maxDepth || ! readOpeningTag (opens))
                    return false;

                if (opens)
                    ++depth;

                // A root that closes itself leaves depth at 0 and skips this loop; otherwise depth
                // stays above 0 until the root's own closing tag.
                while (depth > 0)
                {
                    if (p.isEmpty())
                        return false;

                    if (*p == '&')
                    {
                        if (! readEntity())
                            return false;
                    }
                    else if (*p != '<')
                    {
                        ++p;
                    }
                    else if (startsWith ("</"))
                    {
                        // Only the count matters here, so the name is not compared with the
                        // opening one.
                        if (! skipPast (">"))
                            return false;
                        --depth;
                    }
                    else if (startsWith ("<!--"))
                    {
                        if (! skipSection ("<!--", "-->"))
                            return false;
                    }
                    else if (startsWith ("<![CDATA["))
                    {
                        if (! skipSection ("<![CDATA[", "]]>"))
                            return false;
                    }
                    else if (p[1] == '!' || p[1] == '?')
                    {
                        return false;
                    }
                    else
                    {
                        break; // a child element
                    }
                }

                if (depth == 0)
                    return true;
            }
        }

    private:
        static bool isSpace (juce::juce_wchar c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        // The framework's identifier characters.
        static bool isNameChar (juce::juce_wchar c) noexcept
        {
            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        bool startsWith (const char* ascii) const noexcept
        {
            // A text shorter than the prefix differs at its terminator, so the comparison does not
            // run past the end.
            return p.compareUpTo (juce::CharPointer_ASCII (ascii), static_cast<int> (std::strlen (ascii))) == 0;
        }

        void skipSpace() noexcept
        {
            while (isSpace (*p))
                ++p;
        }

        bool skipPast (const char* ascii) noexcept
        {
            const auto at = p.indexOf (juce::CharPointer_ASCII (ascii));
            if (at < 0)
                return false;
            // The found position and the skip both count characters, not bytes, so multi-byte text
            // before the match does not shift the result.
            p += at + static_cast<int> (std::strlen (ascii));
            return true;
        }

        // As the framework does, the search for the end starts after the whole opening, so "<!-->"
        // opens a comment rather than being one.
        bool skipSection (const char* opening, const char* closing) noexcept
        {
            p += static_cast<int> (std::strlen (opening));
            return skipPast (closing);
        }

        bool readName() noexcept
        {
            if (! isNameChar (*p))
                return false;
            while (isNameChar (*p))
                ++p;
            return true;
        }

        bool readOpeningTag (bool& opens)
        {
            ++p;
            if (! readName())
                return false;

            // Each round returns or consumes a whole attribute, so the loop ends at the terminator
            // at the latest, where readName fails.
            for (;;)
            {
                skipSpace();
                if (*p == '>')
                {
                    ++p;
                    opens = true;
                    return true;
                }
                if (*p == '/' && p[1] == '>')
                {
                    p += 2;
                    opens = false;
                    return true;
                }
                if (! readName())
                    return false;
                skipSpace();
                if (*p != '=')
                    return false;
                ++p;
                skipSpace();
                if (! readQuoted())
                    return false;
            }
        }

        bool readQuoted()
        {
            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return false;

            // A < in a value is passed over as text: in <a b="<c>"> only a counts as an element.
            // The other kind of quote is an ordinary character here too.
            for (++p; *p != quote;)
            {
                // The terminator never equals the quote, so without this test the loop would step
                // past the end of the text.
                if (p.isEmpty())
                    return false;
                if (*p != '&')
                    ++p;
                else if (! readEntity())
                    return false;
            }
            ++p;
            return true;
        }

        bool readEntity()
        {
            ++p;
            // The names carry their semicolon, so &amp without one is refused. Case is ignored.
            for (const auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = static_cast<int> (std::strlen (named));
                if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (named), length) == 0)
                {
                    p += length;
                    return true;
                }
            }

            if (*p != '#')
                return false;
            ++p;

            const auto hex = *p == 'x' || *p == 'X';
            if (hex)
                ++p;

            int digits = 0;
            // The terminator is no digit, so an unended reference stops here. The semicolon is
            // looked for before the limit is tested: 8 hex digits and a semicolon pass, a ninth
            // digit does not.
            for (; *p != ';'; ++p, ++digits)
                if (digits == (hex ? 8 : 12) || (hex ? juce::CharacterFunctions::getHexDigitValue (*p) < 0
                                                     : ! juce::CharacterFunctions::isDigit (*p)))
                    return false;

            ++p;
            // Refuses &#; and &#x; which have no digits.
            return digits > 0;
        }

        juce::String::CharPointerType p;
    };
} // namespace

bool isPlainXmlWithinDepth (const juce::String& document, int maxDepth)
{
    return PlainXmlScanner (document).scanWithin (maxDepth);
}
} // namespace quorl
