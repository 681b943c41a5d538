// The processor shell: construction, preparation, editor creation, the settings file, and the
// per-block MIDI processing that drives the engine.
#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "StateBlob.h"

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
    sampleRate = (float) newSampleRate;
    engine.resetState_all();
    output.reserve();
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
} // namespace

void ZulpAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;

    copyParametersToEngine();
    blockStartTime = blockTime();

    output.clear();
    for (const auto event : midiMessages)
        handleEvent (event);
    output.moveInto (midiMessages);

    publishEngineFlags();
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
    for (int c = 0; c < 16; ++c)
    {
        engine.lowKey[c] = parameters.rounded (Param::lowRange (c));
        engine.highKey[c] = parameters.rounded (Param::highRange (c));
    }

    engine.resetKeyswitchOn = parameters.isOn (Param::resetksonoff) ? 1 : 0;
    engine.resetKeyswitchNote = parameters.rounded (Param::resetksnote);
    midiBypass.store (parameters.isOn (Param::midibypassonoff) ? 1 : 0, std::memory_order_relaxed);
    engine.modeKeyswitchOn = parameters.isOn (Param::modeksonoff) ? 1 : 0;
    engine.modeKeyswitchNote = parameters.rounded (Param::modeksnote);
    engine.autoKeyswitchOn = parameters.isOn (Param::autoksonoff) ? 1 : 0;
    engine.autoKeyswitchNote = parameters.rounded (Param::autoksnote);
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

float ZulpAudioProcessor::blockTime() const
{
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (position->getIsPlaying() || position->getIsRecording())
                return (float) position->getTimeInSeconds().orFallback (0.0);

    return (float) ((double) (juce::Time::getMillisecondCounter() - clockOrigin) * 0.001);
}

void ZulpAudioProcessor::handleEvent (const juce::MidiMessageMetadata& event)
{
    const int p = event.samplePosition;
    const float time = blockStartTime + (float) p / sampleRate;
    const auto note = classify (event.data, event.numBytes);

    if (note.noteOff)
        engine.releaseNote (time, note.channel - 1, note.note);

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

        const bool outOfRange = engine.outOfRange != 0;
        if (parameters.isOn (Param::keyswitch_section) != outOfRange)
            parameters.writeOn (Param::keyswitch_section, outOfRange);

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
                parameters.writeOn (parameter, state);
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
