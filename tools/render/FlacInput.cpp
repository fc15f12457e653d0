/*
 * Decodes a FLAC file into float blocks of whatever size the caller asks for. The constructor
 * reads the metadata, so the channel count and rate are known before any audio is decoded; read()
 * then drives libFLAC one step at a time. libFLAC answers through static callbacks that get the
 * object back as `self`: onFrame queues converted audio in `decoded` and onError raises `damaged`.
 * read() drains that queue and turns damage or a short file into a ToolError.
 */
#include "FlacInput.h"

#include "ToolError.h"

#include <FLAC/stream_decoder.h>

#include <deque>

namespace quorl::render
{
namespace
{
    class FlacInput final : public AudioInput
    {
    public:
        FlacInput (const std::string& path, const juce::String& inputName)
        {
            name = inputName;
            formatName = "FLAC";

            // The order matters: init registers the callbacks, and the metadata pass then runs
            // onMetadata, which fills numChannels. A count still at zero means no usable stream
            // information came, and the file is refused.
            if (decoder == nullptr
                || FLAC__stream_decoder_init_file (decoder.get(), path.c_str(), onFrame, onMetadata, onError, this)
                       != FLAC__STREAM_DECODER_INIT_STATUS_OK
                || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()) || numChannels == 0)
                throw ToolError::about (name, "not a FLAC file this tool reads");

            if (length.has_value() && *length == 0)
                throw ToolError::about (name, "holds no audio");
        }

        int read (juce::AudioBuffer<float>& into) override
        {
            auto frames = 0;
            while (frames < into.getNumSamples())
            {
                if (decoded.empty())
                {
                    // The end is looked for only once the queue is empty, so frames already
                    // decoded are still handed on.
                    if (FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM)
                        break;
                    if (! FLAC__stream_decoder_process_single (decoder.get()) || damaged)
                        throw ToolError::about (name, cutShort);
                    // One step may yield a metadata block and no audio, so the queue is looked at
                    // again rather than assumed filled.
                    continue;
                }

                const auto& frame = decoded.front();
                // Block sizes need not match: with frames of 4096 and a buffer of 3000, the first
                // read takes 3000, the second takes the remaining 1096 and then 1904 of the next
                // frame.
                const auto count = juce::jmin (into.getNumSamples() - frames, frame.getNumSamples() - usedOfFront);
                for (int channel = 0; channel < numChannels; ++channel)
                    into.copyFrom (channel, frames, frame, channel, usedOfFront, count);

                frames += count;
                usedOfFront += count;
                if (usedOfFront == frame.getNumSamples())
                {
                    decoded.pop_front();
                    usedOfFront = 0;
                }
            }

            delivered += frames;
            // The header's length is the promise: fewer frames at the end mean the file was cut.
            if (frames == 0 && length.has_value() && delivered < *length)
                throw ToolError::about (name, cutShort);
            return frames;
        }

    private:
        static FLAC__StreamDecoderWriteStatus onFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const samples[], void* self)
        {
            // The samples belong to libFLAC and last only for this call, hence the copy into a
            // buffer of our own.
            auto& input = *static_cast<FlacInput*> (self);
            const auto count = static_cast<int> (frame->header.blocksize);
            // Signed samples of b bits are divided by 2^(b-1) to land in -1..1: at 16 bits the
            // scale is 1/32768, so -32768 becomes -1.0 and 16384 becomes 0.5.
            const auto scale = 1.0f / static_cast<float> (1u << (frame->header.bits_per_sample - 1));
            juce::AudioBuffer<float> audio (input.numChannels, count);
            for (int channel = 0; channel < input.numChannels; ++channel)
                for (int n = 0; n < count; ++n)
                    audio.setSample (channel, n, static_cast<float> (samples[channel][n]) * scale);

            input.decoded.push_back (std::move (audio));
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        static void onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
        {
            if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
                return;

            auto& input = *static_cast<FlacInput*> (self);
            const auto& info = metadata->data.stream_info;
            input.numChannels = static_cast<int> (info.channels);
            input.sampleRate = info.sample_rate;
            // Zero: a stream written where its writer could not go back; its length is unknown.
            if (info.total_samples > 0)
                input.length = static_cast<juce::int64> (info.total_samples);
        }

        static void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self)
        {
            // Only noted here, since an exception must not unwind through libFLAC's C code; read()
            // throws once the decoding step has returned.
            static_cast<FlacInput*> (self)->damaged = true;
        }

        struct DecoderDeleter
        {
            void operator() (FLAC__StreamDecoder* toDelete) const { FLAC__stream_decoder_delete (toDelete); }
        };

        const juce::String cutShort { damagedOrCutShort };
        std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder { FLAC__stream_decoder_new() };
        std::deque<juce::AudioBuffer<float>> decoded; // frames decoded and not yet handed on
        int usedOfFront = 0;
        juce::int64 delivered = 0;
        bool damaged = false;
    };
} // namespace

std::unique_ptr<AudioInput> openFlacInput (const std::string& path, const juce::String& name)
{
    return std::make_unique<FlacInput> (path, name);
}
} // namespace quorl::render
