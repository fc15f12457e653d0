/*
 * Splits, joins and tidies paths as plain bytes, and turns them into text for messages. The path
 * functions look for '/' and '.' and leave the encoding alone, so a name that is not UTF-8 still
 * comes through unchanged. printable() walks a name one UTF-8 character at a time, and the two
 * private helpers decide what is shown as it is and what is escaped.
 */
#include "PathBytes.h"

#include "state/UntrustedXml.h"

#include <cstdio>
#include <sys/stat.h>

namespace quorl::render
{
namespace
{
    /** The length of the well-formed UTF-8 character at `at`, or 0: no overlong forms, no
        surrogates, nothing past U+10FFFF. */
    size_t characterLength (const unsigned char* at, const unsigned char* end)
    {
        const auto lead = at[0];
        // Leads 0x80 to 0xc1 give 0: they are continuation bytes or could start nothing but
        // overlong forms. Leads from 0xf5 up would pass U+10FFFF.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3 : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;
        if (length <= 1)
            return length;
        // Has to come before the later bytes are read: a character cut off by the end of the name
        // must not be read past it.
        if (static_cast<size_t> (end - at) < length)
            return 0;
        for (size_t i = 1; i < length; ++i)
            if ((at[i] & 0xc0) != 0x80)
                return 0;

        const auto second = at[1];
        // After 0xe0 and 0xf0 a low second byte means an overlong form, after 0xed a high one
        // means a surrogate, and after 0xf4 a high one passes U+10FFFF.
        const auto outOfRange = (lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90)
                                || (lead == 0xf4 && second >= 0x90);
        return outOfRange ? 0 : length;
    }

    /** C0 controls, DEL and C1 controls: what a terminal may take as a command. */
    bool isControl (const unsigned char* at, size_t length)
    {
        // In UTF-8 the C1 controls are two bytes, 0xc2 then 0x80 to 0x9f.
        return (length == 1 && (at[0] < 0x20 || at[0] == 0x7f)) || (length == 2 && at[0] == 0xc2 && at[1] < 0xa0);
    }
} // namespace

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

std::string withoutTrailingSlashes (const std::string& path)
{
    const auto last = path.find_last_not_of ('/');
    // A path of slashes alone, such as "//", keeps one; an empty path stays empty.
    return last == std::string::npos ? path.substr (0, 1) : path.substr (0, last + 1);
}

std::string fileNameOf (const std::string& path)
{
    // Without a slash, npos + 1 wraps to 0 and the whole string is the name.
    return path.substr (path.find_last_of ('/') + 1);
}

std::string pathIn (const std::string& folder, const std::string& name)
{
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

std::string extensionOf (const std::string& fileName)
{
    const auto dot = fileName.find_last_of ('.');
    auto extension = dot == std::string::npos ? std::string() : fileName.substr (dot);
    for (auto& byte : extension)
        if (byte >= 'A' && byte <= 'Z')
            byte = static_cast<char> (byte - 'A' + 'a'); // not tolower: the user's locale would change other bytes
    return extension;
}

std::string withoutExtension (const std::string& fileName)
{
    const auto dot = fileName.find_last_of ('.');
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr (0, dot);
}

bool isFolder (const std::string& path)
{
    struct stat info {};
    return stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

bool isUtf8 (const std::string& bytes)
{
    return isStrictUtf8 (bytes.data(), bytes.size());
}

juce::String printable (const std::string& bytes)
{
    std::string text;
    const auto* at = reinterpret_cast<const unsigned char*> (bytes.data());
    const auto* end = at + bytes.size();
    while (at < end)
    {
        const auto length = characterLength (at, end);
        if (length > 0 && ! isControl (at, length))
        {
            text.append (reinterpret_cast<const char*> (at), length);
            at += length;
            continue;
        }

        // `last` is fixed before `at` moves. U+0085 comes out as \xc2\x85, while a stray byte is
        // escaped alone so that the next byte is tried as a new lead.
        for (const auto* last = at + (length > 0 ? length : 1); at < last; ++at)
        {
            char escaped[5];
            std::snprintf (escaped, sizeof (escaped), "\\x%02x", *at);
            text += escaped;
        }
    }

    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}
} // namespace quorl::render
