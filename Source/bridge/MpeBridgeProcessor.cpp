// The MPE bridge's processor.
#include "MpeBridgeProcessor.h"

using bridge::Param;

namespace
{
constexpr const char* stateTag = "BelmaraTonivarMPE";
constexpr const char* stolenAttribute = "stolennotes";

// A note-on with velocity zero also counts as a note-off. A message shorter than three bytes never
// matches.
bool isNoteOff (const juce::uint8* m, int size)
{
    return size >= 3 && ((m[0] & 0xF0) == 0x80 || ((m[0] & 0xF0) == 0x90 && m[2] == 0));
}
} // namespace

MpeBridgeProcessor::MpeBridgeProcessor()
    : juce::AudioProcessor (BusesProperties())
{
    // The zone set-up is written into scratch, which holds maxHeldNotes messages, so every set-up
    // message must fit there.
    static_assert (tonivar::MpeConverter::maxHeldNotes >= tonivar::MpeConverter::maxSetupMessages);
}

void MpeBridgeProcessor::prepareToPlay (double, int)
{
    // The fullest block: every sounding note ended and the zone set up again, then every incoming
    // event turned into as many messages as one event can give (All Notes Off on every channel).
    using Converter = tonivar::MpeConverter;
    constexpr int fullestBlockMessages = Converter::maxHeldNotes + Converter::maxSetupMessages
                                       + MidiOutputBuffer::maxEventsPerBlock * Converter::maxOutput;
    // The buffer is sized here, outside the audio callback, at shortEventBytes per message plus 16
    // KiB.
    output.reserve (fullestBlockMessages * MidiOutputBuffer::shortEventBytes + 16 * 1024);
    zoneAnnounced = false;   // after a restart the synth behind may have been reset too
}

void MpeBridgeProcessor::append (int position, const tonivar::MpeMessage* messages, int count)
{
    for (int i = 0; i < count; ++i)
        output.append (position, messages[i].bytes, messages[i].size);
}

void MpeBridgeProcessor::applySettings()
{
    tonivar::MpeSettings wanted;
    wanted.memberChannels = parameters.get (Param::memberChannels);
    wanted.transmitterNote = parameters.get (Param::transmitterNote);
    wanted.bendRangeSemitones = parameters.get (Param::bendRange);
    wanted.dropKeyswitchNotes = parameters.isOn (Param::dropKeyswitchNotes);
    wanted.stealWhenFull = true;
    wanted.toManager = tonivar::MpeSettings::ToManager::playerExpression;

    // Only the member count and the bend range reset the zone. A new transmitter note or keyswitch
    // setting reaches the converter without ending any note.
    const bool zoneChanged = ! zoneAnnounced || wanted.memberChannels != applied.memberChannels
                          || wanted.bendRangeSemitones != applied.bendRangeSemitones;
    // The converter is reconfigured every block, whether or not anything changed, and applied then
    // records what it was given.
    converter.configure (wanted);
    applied = wanted;
    if (! zoneChanged)
        return;

    // Sounding notes would be retuned or stranded by the new zone: they end first.
    append (0, scratch, converter.endAllNotes (scratch, tonivar::MpeConverter::maxHeldNotes));
    append (0, scratch, converter.setupMessages (scratch, tonivar::MpeConverter::maxHeldNotes));
    zoneAnnounced = true;
}

void MpeBridgeProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    audio.clear();
    output.clear();
    // Settings are applied before any event is read, so a parameter change takes effect from the
    // block's first sample.
    applySettings();

    int stolenHere = 0;
    for (const auto m : midi)
    {
        const auto result = converter.process (m.data, m.numBytes);
        // An event passed on keeps its own bytes and position. A handled event is replaced by the
        // converter's messages, which may be none.
        if (result.passOn)
            output.append (m.samplePosition, m.data, m.numBytes);
        else
            append (m.samplePosition, result.messages, result.count);
        // Cut notes are tallied locally, and the atomic is touched at most once per block.
        stolenHere += result.cut ? 1 : 0;
    }
    if (stolenHere > 0)
        stolen.fetch_add (stolenHere, std::memory_order_relaxed);
    output.moveInto (midi);
}

void MpeBridgeProcessor::processBlockBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    audio.clear();
    output.clear();
    for (const auto m : midi)
    {
        // Only note-offs of notes other than the transmitter note reach the converter. The
        // comparison uses the last settings a normal block applied, since bypass never calls
        // applySettings.
        if (isNoteOff (m.data, m.numBytes) && m.data[1] != applied.transmitterNote)
        {
            const auto result = converter.process (m.data, m.numBytes);
            // A note-off for which the converter produces nothing passes on unchanged, like every
            // other event.
            if (result.count > 0)
            {
                append (m.samplePosition, result.messages, result.count);
                continue;
            }
        }
        output.append (m.samplePosition, m.data, m.numBytes);
    }
    output.moveInto (midi);
}

void MpeBridgeProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement state (stateTag);
    for (const auto& row : bridge::parameterTable)
        state.setAttribute (row.id, parameters.get (row.index));
    // The cut-note count is written, but setStateInformation never reads it back.
    state.setAttribute (stolenAttribute, stolenNotes());
    copyXmlToBinary (state, destination);
}

void MpeBridgeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = getXmlFromBinary (data, sizeInBytes);
    // Data that isn't XML, or XML under another tag, leaves every parameter as it is.
    if (state == nullptr || ! state->hasTagName (stateTag))
        return;
    // A missing attribute leaves its parameter untouched. A present one goes through
    // Parameters::set, which clamps it and tells the host.
    for (const auto& row : bridge::parameterTable)
        if (state->hasAttribute (row.id))
            parameters.set (row.index, state->getIntAttribute (row.id, row.byDefault));
}
