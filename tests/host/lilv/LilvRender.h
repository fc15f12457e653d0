#pragma once

#include "FloatWav.h"

#include <map>
#include <string>

namespace quorl::test
{
/** Plays `input` through an LV2 plug-in as a bare command-line host built on Debian's lilv does:
    loads `bundle`, restores the preset labelled `presetLabel` through the plug-in's state interface,
    and runs consecutive blocks of at most `blockSize` frames with no transport. On failure returns
    empty audio and says why in `error`. When `reported` is given, it receives the last value the
    plug-in reported (patch:Set) for each property URI. */
FloatWav renderWithLilv (const std::string& bundle, const std::string& pluginUri, const std::string& presetLabel,
                         const FloatWav& input, int blockSize, std::string& error,
                         std::map<std::string, float>* reported = nullptr);
} // namespace quorl::test
