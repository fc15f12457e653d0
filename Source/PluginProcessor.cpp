/*
 * Connects the host to the saturation engine. Parameter values live in the value tree; their
 * atomics are looked up at construction and read together once per block. Audio is bounded, cut
 * into stretches that fit the dry buffer, run through the engine in place and, while the sequencer
 * is on, passed to the gate along with the untouched copy. The finished block then feeds two
 * smoothed levels kept in atomics. Saved state travels as XML and goes through the sanitiser
 * before it replaces the live tree.
 */
#include "PluginProcessor.h"

#include "ParameterLayout.h"
#include "editor/PluginEditor.h"
#include "state/ParameterTreeSanitiser.h"
#include "state/StateBlock.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace quorl::plugins::ombrel;

// Where each parameter stands in the catalogue, which fixes the order hosts see.
constexpr int intensityIndex = mainParameterIndex ("intensity");
constexpr int toneIndex = mainParameterIndex ("tone");
constexpr int ghostIndex = mainParameterIndex ("ghost");
constexpr int incantationIndex = mainParameterIndex ("incantation");
constexpr int outputTrimIndex = mainParameterIndex ("outputTrim");
constexpr int oversamplingModeIndex = mainParameterIndex ("oversamplingMode");
constexpr int sequencerEnabledIndex = mainParameterIndex ("sequencerEnabled");
constexpr int sequencerLengthIndex = mainParameterIndex ("sequencerLength");
// The steps follow the main parameters directly, so step 3 is read at numMainParameters + 3.
constexpr int firstStepIndex = numMainParameters;
// A negative index would turn into a huge one when takeSnapshot casts it to size_t, so it stops
// the build here instead.
static_assert (std::min ({ intensityIndex, toneIndex, ghostIndex, incantationIndex, outputTrimIndex, oversamplingModeIndex,
                           sequencerEnabledIndex, sequencerLengthIndex }) >= 0,
               "every parameter the sound reads is in the catalogue");

// Before the host announces a block size the sequencer's dry copy still needs room.
constexpr int unpreparedStretch = 1024;

// Far beyond any real signal (+120 dBFS); keeps the filters' arithmetic finite.
constexpr float largestInputMagnitude = 1.0e6f;

/** A parameter's value, or its default where the tree holds none or a non-finite one. */
float readOr (const std::atomic<float>* raw, int index) noexcept
{
    // Indices past the main table are sequencer steps, which all share one default.
    const auto fallback = index < numMainParameters ? mainParameters[index].defaultValue : sequencerStep.defaultValue;
    if (raw == nullptr)
        return fallback;
    // Relaxed order is enough because each value stands alone; nothing else is published through
    // it.
    const auto value = raw->load (std::memory_order_relaxed);
    return std::isfinite (value) ? value : fallback;
}

void silenceNonFiniteInput (juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        // Every sample is written, the unchanged ones too: a loop without conditional stores vectorises.
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            const auto x = samples[n];
            // juce::jlimit lets NaN through, and the next line decides on x rather than on this
            // result. So 3.0e6 becomes 1.0e6, while NaN and both infinities become 0.
            const auto bounded = juce::jlimit (-largestInputMagnitude, largestInputMagnitude, x);
            samples[n] = std::isfinite (x) ? bounded : 0.0f;
        }
    }
}
} // namespace

// The value tree is built in the initialiser list because the preset manager and the parameter
// lookup in the body both need it.
QuorlAudioProcessor::QuorlAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "PARAMETERS", quorl::createParameterLayout())
{
    const auto presetDirectory = getDefaultPresetDirectory();
    // Only the folder above "Presets" is made here.
    if (! presetDirectory.getParentDirectory().isDirectory())
        presetDirectory.getParentDirectory().createDirectory();
    presetManager = std::make_unique<quorl::presets::PresetManager> (valueTreeState, presetDirectory);

    for (const auto& preset : SaturationEngine::getFactoryPresets())
        factoryPresetNames.add (preset.name);

    const auto& specs = quorl::parameterSpecs();
    // Position i here must be the catalogue index that readOr is given. Entries left unfilled stay
    // null and read as their defaults.
    for (size_t i = 0; i < specs.size() && i < rawParameters.size(); ++i)
        rawParameters[i] = valueTreeState.getRawParameterValue (quorl::asText (specs[i].id));

    // The length also sets how far processBlock's loop advances, so it must never be zero.
    dryBuffer.setSize (engine.getNumChannels(), unpreparedStretch);

    lastMadeOnThisThread() = this;
}

// Members are destroyed in reverse order of declaration, so the preset manager goes before the
// value tree it was given.
QuorlAudioProcessor::~QuorlAudioProcessor() = default;

juce::File QuorlAudioProcessor::getDefaultPresetDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (JucePlugin_Manufacturer)
        .getChildFile (JucePlugin_Name)
        .getChildFile ("Presets");
}

const juce::String QuorlAudioProcessor::getName() const { return JucePlugin_Name; }

void QuorlAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The engine comes first, since its channel count sizes the dry buffer on the next line.
    engine.prepare (sampleRate, getTotalNumInputChannels());
    // The floor of 16 keeps the stretch positive even if the host announces 0 samples.
    dryBuffer.setSize (engine.getNumChannels(), juce::jmax (samplesPerBlock, 16));
    outputLevel.store (0.0f, std::memory_order_relaxed);
    glowLevel.store (0.0f, std::memory_order_relaxed);
}

void QuorlAudioProcessor::releaseResources()
{
    // Both levels are cleared along with the engine, so the meters don't hold the last block's
    // reading after playback stops.
    engine.reset();
    outputLevel.store (0.0f, std::memory_order_relaxed);
    glowLevel.store (0.0f, std::memory_order_relaxed);
}

// Copies the parameters into plain values, so one block is processed with one set of settings even
// if the host or the editor moves a control meanwhile. Each load is atomic on its own; the set as
// a whole is not.
QuorlAudioProcessor::Snapshot QuorlAudioProcessor::takeSnapshot() const noexcept
{
    const auto value = [this] (int index) { return readOr (rawParameters[static_cast<size_t> (index)], index); };

    Snapshot snapshot;
    snapshot.settings.intensity = value (intensityIndex);
    snapshot.settings.tone = value (toneIndex);
    snapshot.settings.ghost = value (ghostIndex);
    snapshot.settings.incantation = quorl::readsAsOn (value (incantationIndex));
    snapshot.settings.outputTrimDb = value (outputTrimIndex);
    // Held to the three modes 0 to 2, so a stored 5 runs as 2.
    snapshot.oversamplingMode = juce::jlimit (0, 2, quorl::readsAsWhole (value (oversamplingModeIndex)));
    snapshot.sequencerEnabled = quorl::readsAsOn (value (sequencerEnabledIndex));
    snapshot.pattern.length = quorl::readsAsWhole (value (sequencerLengthIndex));

    for (size_t step = 0; step < snapshot.pattern.steps.size(); ++step)
        snapshot.pattern.steps[step] = quorl::readsAsOn (value (firstStepIndex + static_cast<int> (step)));

    return snapshot;
}

// Must be called from within processBlock, the only place where JUCE lets the play head be
// queried. Whatever the host leaves out keeps the default from SequencerClock.
SequencerClock QuorlAudioProcessor::readClock() const
{
    SequencerClock clock;
    clock.sampleRate = engine.getSampleRate();

    auto* hostPlayHead = getPlayHead();
    const auto position = hostPlayHead != nullptr ? hostPlayHead->getPosition() : juce::nullopt;
    if (position)
    {
        // Negative positions are accepted, as hosts report them during a count-in.
        if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            clock.startBeat = *ppq;
        // A tempo of zero or below is ignored and the default tempo stays.
        if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            clock.beatsPerMinute = *bpm;
    }

    return clock;
}

void QuorlAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Flushes denormals to zero until the function returns; decaying filter states would otherwise
    // slow the processor down badly.
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    // Output channels without a matching input may arrive holding garbage, so they are cleared.
    for (auto ch = getTotalNumInputChannels(); ch < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, numSamples);

    // Taken once, ahead of the loop, so all stretches of this block share the same settings and
    // clock.
    const auto snapshot = takeSnapshot();
    const auto clock = readClock();

    // Channels beyond the prepared ones pass through untouched.
    const auto channels = juce::jmin (buffer.getNumChannels(), engine.getNumChannels(), dryBuffer.getNumChannels());
    silenceNonFiniteInput (buffer, channels);

    // A host may send more than it announced; the sequencer's dry copy only has room for the announced size.
    const juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(),
                                              static_cast<size_t> (channels),
                                              static_cast<size_t> (numSamples));
    const auto stretch = dryBuffer.getNumSamples();
    // With room for 512 samples, a block of 1200 is handled as 512, 512 and 176, starting at 0,
    // 512 and 1024.
    for (int start = 0; start < numSamples; start += stretch)
        processStretch (whole.getSubBlock (static_cast<size_t> (start),
                                           static_cast<size_t> (juce::jmin (stretch, numSamples - start))),
                        snapshot, clock, start);

    // Runs after the loop, so the level is that of the processed output.
    updateMeters (buffer, snapshot.settings.intensity);
}

// Processes one stretch in place. The clock describes the start of the host's block, so
// firstSample is passed along to place this stretch within it.
void QuorlAudioProcessor::processStretch (juce::dsp::AudioBlock<float> block, const Snapshot& snapshot,
                                          const SequencerClock& clock, int firstSample)
{
    const auto numSamples = static_cast<int> (block.getNumSamples());
    // A view into dryBuffer, cut to the block's shape without allocating. It fits because
    // processBlock limits both channels and length to the buffer's.
    const auto dry = juce::dsp::AudioBlock<float> (dryBuffer)
                         .getSubsetChannelBlock (0, block.getNumChannels())
                         .getSubBlock (0, block.getNumSamples());

    // The copy has to come before the engine, which overwrites the block.
    if (snapshot.sequencerEnabled)
        dry.copyFrom (block);

    if (block.getNumChannels() > 0)
        engine.process (block, snapshot.settings, snapshot.oversamplingMode);

    if (snapshot.sequencerEnabled && numSamples > 0)
        applySequencerGate (engine.sequencerGate, block, dry, numSamples, snapshot.pattern, clock, firstSample);
}

void QuorlAudioProcessor::updateMeters (const juce::AudioBuffer<float>& buffer, float intensity) noexcept
{
    // Computed in double so that channels times samples cannot overflow an int.
    const auto count = static_cast<double> (buffer.getNumChannels()) * buffer.getNumSamples();
    // Four sums side by side: one would make each addition wait for the one before it.
    std::array<double, 4> sums {};
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* samples = buffer.getReadPointer (ch);
        const auto numSamples = static_cast<size_t> (buffer.getNumSamples());
        size_t n = 0;
        // Takes whole groups of four only: 10 samples give two rounds, and the loop below adds the
        // last 2 to the first sum.
        for (; n + sums.size() <= numSamples; n += sums.size())
            for (size_t lane = 0; lane < sums.size(); ++lane)
                sums[lane] += static_cast<double> (samples[n + lane]) * samples[n + lane];
        for (; n < numSamples; ++n)
            sums[0] += static_cast<double> (samples[n]) * samples[n];
    }
    const auto sumOfSquares = (sums[0] + sums[1]) + (sums[2] + sums[3]);

    const auto rms = count > 0.0 ? static_cast<float> (std::sqrt (sumOfSquares / count)) : 0.0f;
    // Share of the old level kept per block. From 0, a block with an RMS of 0.5 moves the output
    // level to 0.16 * 0.5 = 0.08.
    constexpr float keep = 0.84f;

    auto output = outputLevel.load (std::memory_order_relaxed);
    // A single NaN or infinity would stay in the running average for good, so such a block leaves
    // the level as it was.
    if (std::isfinite (rms))
    {
        output = keep * output + (1.0f - keep) * rms;
        outputLevel.store (output, std::memory_order_relaxed);
    }

    // With intensity 0.5 and output 0.08 this is 0.12 + 0.128 = 0.248, which is then limited to
    // 0..1 and smoothed like the output level.
    const auto activity = 0.24f * intensity + 1.6f * output;
    if (! std::isnan (activity))
        glowLevel.store (keep * glowLevel.load (std::memory_order_relaxed)
                             + (1.0f - keep) * juce::jlimit (0.0f, 1.0f, activity),
                         std::memory_order_relaxed);
}

double QuorlAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuorlAudioProcessor::acceptsMidi() const { return false; }
bool QuorlAudioProcessor::producesMidi() const { return false; }
bool QuorlAudioProcessor::isMidiEffect() const { return false; }

// The caller takes ownership of the editor.
juce::AudioProcessorEditor* QuorlAudioProcessor::createEditor() { return new QuorlAudioEditor (*this); }
bool QuorlAudioProcessor::hasEditor() const { return true; }

// The host sees a single fixed program; the factory presets are not offered as programs.
int QuorlAudioProcessor::getNumPrograms() { return 1; }
int QuorlAudioProcessor::getCurrentProgram() { return 0; }
void QuorlAudioProcessor::setCurrentProgram (int) {}

// Hosts and the VST3 validator reject an unnamed program in the one-program list.
const juce::String QuorlAudioProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void QuorlAudioProcessor::changeProgramName (int, const juce::String&) {}

void QuorlAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Works on a copy, so the live tree can change while the XML is written. If the tree or the
    // XML cannot be made, destData is left untouched.
    const auto tree = valueTreeState.copyState();
    if (! tree.isValid())
        return;

    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuorlAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // An unreadable block returns early and keeps the current state.
    const auto xml = quorl::parseStateBlock (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    // Must precede replaceState, which hands the tree's values to the live parameters the audio
    // thread reads.
    quorl::sanitiseParameterTree (tree, valueTreeState);
    valueTreeState.replaceState (tree);
}

QuorlAudioProcessor*& QuorlAudioProcessor::lastMadeOnThisThread() noexcept
{
    // One slot per thread, so processors made on different threads don't overwrite each other's
    // entry. The pointer owns nothing.
    static thread_local QuorlAudioProcessor* made = nullptr;
    return made;
}

// Accepts mono to mono and stereo to stereo. Mono to stereo is refused, as is a disabled main bus.
bool QuorlAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    if (input != layouts.getMainOutputChannelSet())
        return false;

    return input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

// The entry point JUCE's plug-in wrappers call for each new instance; the caller owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorlAudioProcessor();
}
