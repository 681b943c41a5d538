// The processor shell: construction, preparation, editor creation, the settings file, and the
// per-block MIDI processing that drives the engine.
#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "StateBlob.h"

#include <cmath>
#include <limits>

ZulpAudioProcessor::ZulpAudioProcessor()
    : juce::AudioProcessor (BusesProperties())
{
    parameters.createAndAddTo (*this);
    openSettings();
}

ZulpAudioProcessor::~ZulpAudioProcessor()
{
    saveSettings();
}

void ZulpAudioProcessor::openSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Belmara Tonivar";
    options.filenameSuffix = ".appconf";
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("Belmara Tonivar")
                             .getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    settings.setStorageParameters (options);
    settings.getUserSettings();   // loads the file if it exists
}

void ZulpAudioProcessor::saveSettings()
{
    // A folder that cannot be created or written loses these values silently.
    if (auto* user = settings.getUserSettings())
    {
        user->setValue ("Width", 234);
        user->setValue ("Height", 567);
        user->saveIfNeeded();
    }
    settings.closeFiles();
}

void ZulpAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    // A rate of 0, below 0, not a number or beyond a float would give every event the same
    // or no time at all: such a rate keeps the one before.
    const auto rate = (float) newSampleRate;
    if (std::isnormal (rate) && rate > 0.0f)
        sampleRate = rate;
    engine.resetState_all();
    output.reserve();
    announcer.start();
}

void ZulpAudioProcessor::releaseResources()
{
    announcer.stop();
}

int tuningVelocity (int engineResult)
{
    auto cents = ((int64_t) engineResult - engineResult::neutral) / 100;   // truncated towards zero
    if (cents >= 64)
        cents = 64;
    else if (cents < -61)
        cents = -62;
    return 63 + (int) cents;
}

namespace
{
constexpr int neutralVelocity = 63;
constexpr int stretchOffVelocity = 6;
constexpr int stretchOnVelocity = 7;

// A stopped-transport clock that has run this long moves its origin forward at the next block
// in which no note is held. Its seconds then stay small enough for 32-bit floats to resolve
// 8 microseconds, or a millisecond while a note is held for up to two hours.
constexpr juce::uint32 clockRebaseAfterMs = 64 * 1000;

struct NoteEvent
{
    bool noteOn = false;    // with a velocity above 0
    bool noteOff = false;   // a note-off, or a note-on with velocity 0
    int channel = 1;        // 1 ... 16
    int note = 0;
    int velocity = 0;
};

// Note-ons and note-offs with valid data bytes; anything else is not a note.
NoteEvent classify (const juce::uint8* m, int numBytes)
{
    NoteEvent e;
    if (numBytes < 3 || m[1] > 127 || m[2] > 127)
        return e;

    const int kind = m[0] & 0xf0;
    if (kind != 0x80 && kind != 0x90)
        return e;

    e.channel = (m[0] & 0x0f) + 1;
    e.note = m[1];
    e.velocity = m[2];
    e.noteOn = kind == 0x90 && e.velocity > 0;
    e.noteOff = ! e.noteOn;
    return e;
}

// All Sound Off (120) and All Notes Off (123), whatever their value.
bool isAllNotesOff (const juce::uint8* m, int numBytes)
{
    return numBytes >= 3 && (m[0] & 0xf0) == 0xb0 && (m[1] == 120 || m[1] == 123);
}
} // namespace

void ZulpAudioProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;

    copyParametersToEngine();
    blockStartTime = blockTime();

    // An event the host placed before the block or after its end is handled, and leaves, at its
    // first or last sample (at 0 in a block of no samples): a host may not accept events outside.
    const int lastSample = juce::jmax (0, audio.getNumSamples() - 1);
    output.clear();
    for (const auto event : midiMessages)
        handleEvent (event, juce::jlimit (0, lastSample, event.samplePosition));
    output.moveInto (midiMessages);

    publishEngineFlags();
}

void ZulpAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;

    copyReleaseSettingsToEngine();
    blockStartTime = blockTime();
    output.noteHostBuffer (midiMessages);

    for (const auto event : midiMessages)
    {
        releaseBookkeeping (event, eventTime (event.samplePosition));
        engine.transmitterNote = parameters.rounded (Param::transmitternote);
    }
}

void ZulpAudioProcessor::copyParametersToEngine()
{
    for (int c = 0; c < 16; ++c)
    {
        const bool on = parameters.isOn (Param::channelOn (c));
        engine.channelActive[c] = on ? 1 : 0;
        if (! on)
            engine.channelMute[c] = 1;
    }
    copyReleaseSettingsToEngine();

    midiBypass.store (parameters.isOn (Param::midibypassonoff) ? 1 : 0, std::memory_order_relaxed);
    engine.resetTime = parameters.plain (Param::resettime);

    // Values the editor also shows: a change made elsewhere asks it to catch up.
    const int emotion = parameters.rounded (Param::emotionstrength);
    if (emotion != engine.emotionStrength)
        requestRefresh();
    engine.emotionStrength = emotion;

    // Compared in the engine's unit, seconds: milliseconds do not survive the round trip through
    // seconds for every value, and such a value would ask for a refresh at every block.
    const float autoTimeSeconds = parameters.plain (Param::autotime) / 1000.0f;
    if (! (engine.autoTime == autoTimeSeconds))
        requestRefresh();
    engine.autoTime = autoTimeSeconds;

    const bool autoOn = parameters.isOn (Param::automodeactive);
    if (autoOn != (engine.autoMode == 1))
        requestRefresh();
    engine.autoMode = autoOn ? 1 : 0;

    engine.popMode = parameters.isOn (Param::popbutton) ? 1 : 0;

    const bool melodic = parameters.isOn (Param::melodicactive);
    if (melodic != (engine.melodicMode == 1))
    {
        requestRefresh();
        engine.modeChangePending = 1;
    }
    engine.harmonicMode = melodic ? 0 : 1;
    engine.melodicMode = melodic ? 1 : 0;
}

// What a release depends on: the key ranges and the keyswitch notes.
void ZulpAudioProcessor::copyReleaseSettingsToEngine()
{
    for (int c = 0; c < 16; ++c)
    {
        engine.lowKey[c] = parameters.rounded (Param::lowRange (c));
        engine.highKey[c] = parameters.rounded (Param::highRange (c));
    }
    engine.resetKeyswitchOn = parameters.isOn (Param::resetksonoff) ? 1 : 0;
    engine.resetKeyswitchNote = parameters.rounded (Param::resetksnote);
    engine.modeKeyswitchOn = parameters.isOn (Param::modeksonoff) ? 1 : 0;
    engine.modeKeyswitchNote = parameters.rounded (Param::modeksnote);
    engine.autoKeyswitchOn = parameters.isOn (Param::autoksonoff) ? 1 : 0;
    engine.autoKeyswitchNote = parameters.rounded (Param::autoksnote);
}

void ZulpAudioProcessor::useMillisecondClock (MillisecondClock clock)
{
    millisecondClock = clock;
    clockOrigin = clock();
}

float ZulpAudioProcessor::blockTime()
{
    // The host's time while its transport plays; a time that is not a finite number counts as
    // a stopped transport.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (position->getIsPlaying() || position->getIsRecording())
            {
                const double seconds = position->getTimeInSeconds().orFallback (0.0);
                if (std::isfinite (seconds))
                    return (float) seconds;
            }

    juce::uint32 elapsed = millisecondClock() - clockOrigin;
    if (elapsed >= clockRebaseAfterMs && heldNotesTotal == 0)
    {
        // Whole seconds, so that the engine's times near the present move exactly.
        const juce::uint32 seconds = elapsed / 1000;
        clockOrigin += seconds * 1000;
        elapsed -= seconds * 1000;
        engine.shiftTimes ((float) seconds);
    }
    return (float) ((double) elapsed * 0.001);
}

float ZulpAudioProcessor::eventTime (int samplePosition) const
{
    return blockStartTime + (float) samplePosition / sampleRate;
}

// A note-off goes to the engine; All Notes Off and All Sound Off release every note the engine
// was given on their channel and has not been told of since, key by key from the lowest, as
// often as each was struck.
void ZulpAudioProcessor::releaseBookkeeping (const juce::MidiMessageMetadata& event, float time)
{
    const auto note = classify (event.data, event.numBytes);
    if (note.noteOff)
    {
        engine.releaseNote (time, note.channel - 1, note.note);
        auto& held = heldNotes[note.channel - 1][note.note];
        if (held > 0)
        {
            --held;
            --heldNotesTotal;
        }
    }
    else if (isAllNotesOff (event.data, event.numBytes))
    {
        releaseChannel (event.data[0] & 0x0f, time);
    }
}

void ZulpAudioProcessor::releaseChannel (int channel0, float time)
{
    for (int key = 0; key < 128; ++key)
    {
        auto& held = heldNotes[channel0][key];
        for (; held > 0; --held, --heldNotesTotal)
            engine.releaseNote (time, channel0, key);
    }
}

void ZulpAudioProcessor::handleEvent (const juce::MidiMessageMetadata& event, int p)
{
    const float time = eventTime (p);
    const auto note = classify (event.data, event.numBytes);

    releaseBookkeeping (event, time);

    const int transmitter = parameters.rounded (Param::transmitternote);
    if (transmitter != engine.transmitterNote)
        engine.transmitterNote = transmitter;

    const int stretch = parameters.rounded (Param::stretchvalue);
    if (stretch != lastStretchValue)
    {
        lastStretchValue = stretch;
        output.broadcast (p, engine.transmitterNote, juce::jmin (stretch, 127));
    }

    const bool stretchActive = parameters.isOn (Param::stretchactive);
    if (stretchActive != (stretchOn.load (std::memory_order_relaxed) == 1))
    {
        stretchOn.store (stretchActive ? 1 : 0, std::memory_order_relaxed);
        output.broadcast (p, engine.transmitterNote, stretchActive ? stretchOnVelocity : stretchOffVelocity);
    }

    if (note.noteOn)
    {
        const int velocity = tuningVelocity (engine.process (time, note.channel, note.note, note.velocity));
        auto& held = heldNotes[note.channel - 1][note.note];
        if (held < std::numeric_limits<int32_t>::max())
        {
            ++held;
            ++heldNotesTotal;
        }

        const bool outOfRange = engine.outOfRange != 0;
        if (parameters.isOn (Param::keyswitch_section) != outOfRange)
            writeBack (Param::keyswitch_section, outOfRange);

        const bool inRange = ! parameters.isOn (Param::keyswitch_section);
        if (parameters.isOn (Param::onoff_switch) && inRange)
        {
            output.transmitterMessage (p, note.channel, engine.transmitterNote, velocity);
            tuningSent = true;
        }
        else if (inRange && tuningSent)
        {
            output.broadcast (p, engine.transmitterNote, neutralVelocity);
            tuningSent = false;
        }

        const auto readBack = [this] (Param::Index parameter, bool state)
        {
            if (parameters.isOn (parameter) != state)
            {
                writeBack (parameter, state);
                requestRefresh();
            }
        };
        readBack (Param::melodicactive, engine.melodicMode == 1);
        readBack (Param::midibypassonoff, midiBypass.load (std::memory_order_relaxed) == 1);
        readBack (Param::automodeactive, engine.autoMode == 1);
    }

    if (! ((note.noteOn || note.noteOff) && parameters.isOn (Param::midibypassonoff)))
        output.append (p, event.data, event.numBytes);
}

// The value at once, the announcement to the host from the announcing thread: announcing here
// could make the audio thread wait for the message thread.
void ZulpAudioProcessor::writeBack (Param::Index parameter, bool on)
{
    parameters.writeUnannounced (parameter, on ? 1.0f : 0.0f);
    announcer.mark (parameter);
}

void ZulpAudioProcessor::requestRefresh()
{
    if (editorOpen.load() && parameters.isOn (Param::onoff_switch))
        editorRefreshPending.store (true);
}

void ZulpAudioProcessor::publishEngineFlags()
{
    constexpr auto relaxed = std::memory_order_relaxed;
    for (int c = 0; c < 16; ++c)
        engineFlags.channelActive[(size_t) c].store (engine.channelActive[c], relaxed);
    engineFlags.modeKeyswitchOn.store (engine.modeKeyswitchOn, relaxed);
    engineFlags.resetKeyswitchOn.store (engine.resetKeyswitchOn, relaxed);
    engineFlags.autoKeyswitchOn.store (engine.autoKeyswitchOn, relaxed);
    engineFlags.popMode.store (engine.popMode, relaxed);
    engineFlags.autoMode.store (engine.autoMode, relaxed);
    engineFlags.melodicMode.store (engine.melodicMode, relaxed);
}

juce::AudioProcessorEditor* ZulpAudioProcessor::createEditor()
{
    auto* editor = new ZulpAudioProcessorEditor (*this);
    editorOpen = true;
    return editor;
}

void ZulpAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    stateBlob::append (parameters, destData);
}

void ZulpAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateBlob::restore (parameters, data, sizeInBytes);
}

// The framework's VST3 wrapper creates every instance through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZulpAudioProcessor();
}
