#pragma once

#include <string>
#include <vector>

namespace quorl::test
{
/** Interleaved 32-bit float audio, as read from or written to a WAV file. */
struct FloatWav
{
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;

    int frames() const { return channels > 0 ? static_cast<int> (samples.size()) / channels : 0; }
};

bool writeFloatWav (const std::string& path, const FloatWav& audio);

/** Reads the "fmt " and "data" chunks of a 32-bit float WAV, skipping any other chunk. Empty when
    the file is missing or in another format. */
FloatWav readFloatWav (const std::string& path);
} // namespace quorl::test
