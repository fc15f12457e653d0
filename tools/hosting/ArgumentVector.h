#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace quorl::hosting
{
/** A program and its arguments in the form posix_spawn and exec take: null-terminated, owned here. */
class ArgumentVector
{
public:
    ArgumentVector (const juce::String& program, const juce::StringArray& arguments)
    {
        words.push_back (program.toStdString());
        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        for (auto& word : words)
            pointers.push_back (word.data());
        pointers.push_back (nullptr);
    }

    char* const* get() noexcept { return pointers.data(); }

private:
    std::vector<std::string> words;
    std::vector<char*> pointers;
};
} // namespace quorl::hosting
