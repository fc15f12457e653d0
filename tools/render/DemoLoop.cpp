#include "DemoLoop.h"

#include <array>
#include <cmath>

namespace quorl::render
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    double noteFrequency (int midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0); }

    struct Chord
    {
        int bassNote;
        std::array<int, 3> voices;
    };

    // A minor, F major, C major, G major.
    constexpr std::array<Chord, 4> progression { {
        { 33, { 57, 60, 64 } },
        { 29, { 53, 57, 60 } },
        { 36, { 60, 64, 67 } },
        { 31, { 55, 59, 62 } },
    } };

    // Adds `voice(t)` for t in seconds from `start` over `length` samples, panned (-1 left .. 1 right).
    template <typename Voice>
    void addVoice (juce::AudioBuffer<float>& buffer, int start, int length, float pan, Voice&& voice, double sampleRate)
    {
        const auto end = juce::jmin (buffer.getNumSamples(), start + length);
        const float gains[] { std::sqrt (0.5f * (1.0f - pan)), std::sqrt (0.5f * (1.0f + pan)) };

        for (int n = start; n < end; ++n)
        {
            const auto sample = static_cast<float> (voice ((n - start) / sampleRate));
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.addSample (channel, n, gains[channel] * sample);
        }
    }
} // namespace

juce::AudioBuffer<float> DemoLoop::synthesise (double sampleRate)
{
    const auto samplesPerBeat = sampleRate * 60.0 / beatsPerMinute;
    const auto beatsPerBar = 4;
    const auto beatStart = [&] (double beat) { return static_cast<int> (std::lround (beat * samplesPerBeat)); };

    juce::AudioBuffer<float> loop (2, beatStart (bars * beatsPerBar));
    loop.clear();
    juce::Random noise (0x51a7); // a fixed seed: the loop sounds the same on every run

    for (int beat = 0; beat < bars * beatsPerBar; ++beat)
    {
        const auto start = beatStart (beat);
        const auto& chord = progression[static_cast<size_t> ((beat / beatsPerBar) % progression.size())];

        // Kick: a sine falling from 150 to 45 Hz, its phase the integral of that sweep.
        addVoice (loop, start, beatStart (0.5), 0.0f, [] (double t)
        {
            const auto phase = twoPi * (45.0 * t + 105.0 * 0.04 * (1.0 - std::exp (-t / 0.04)));
            return 0.8 * std::sin (phase) * std::exp (-t / 0.18);
        }, sampleRate);

        // Snare: a short burst of noise with a little body at 190 Hz.
        if (beat % 2 == 1)
            addVoice (loop, start, beatStart (0.25), 0.1f, [&noise] (double t)
            {
                const auto body = 0.3 * std::sin (twoPi * 190.0 * t);
                return (0.35 * (2.0 * noise.nextDouble() - 1.0) + body) * std::exp (-t / 0.06);
            }, sampleRate);

        // Bass: eighth notes on the chord's root, the off-beat one an octave up.
        for (int eighth = 0; eighth < 2; ++eighth)
        {
            const auto frequency = noteFrequency (chord.bassNote + (eighth == 1 ? 12 : 0));
            addVoice (loop, beatStart (beat + 0.5 * eighth), beatStart (0.45), 0.0f, [frequency] (double t)
            {
                const auto phase = twoPi * frequency * t;
                const auto tone = std::sin (phase) + 0.5 * std::sin (2.0 * phase) + 0.25 * std::sin (3.0 * phase);
                return 0.22 * tone * std::min (1.0, t / 0.005) * std::exp (-t / 0.3);
            }, sampleRate);
        }

        // Chord: held for the whole bar, its three voices spread across the stereo field.
        if (beat % beatsPerBar == 0)
            for (size_t voice = 0; voice < chord.voices.size(); ++voice)
            {
                const auto frequency = noteFrequency (chord.voices[voice]);
                const auto barLength = beatsPerBar * 60.0 / beatsPerMinute;
                addVoice (loop, start, beatStart (beatsPerBar), -0.6f + 0.6f * static_cast<float> (voice),
                          [frequency, barLength] (double t)
                          {
                              const auto swell = std::min (1.0, t / 0.08) * std::min (1.0, (barLength - t) / 0.05);
                              const auto phase = twoPi * frequency * t;
                              return 0.07 * swell * (std::sin (phase) + 0.3 * std::sin (2.0 * phase));
                          }, sampleRate);
            }
    }

    // Leave headroom, as a mixed loop would: peaks at -3 dBFS.
    loop.applyGain (0.7f / loop.getMagnitude (0, loop.getNumSamples()));
    return loop;
}
} // namespace quorl::render
