// Belmara Tonivar MPE: placed after Belmara Tonivar (with its notes passed on), it turns every
// tuned note into an MPE note on a member channel of its own, preceded by the pitch bend of its
// deviation, so that any MPE synth plays the tuning live. The conversion is the one the
// command-line tool's MPE export uses.
#pragma once

#include "BridgeParameters.h"
#include "MidiOutputBuffer.h"
#include "MpeConverter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class MpeBridgeProcessor : public juce::AudioProcessor
{
public:
    MpeBridgeProcessor();

    const juce::String getName() const override { return "Belmara Tonivar MPE"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    // Every event in order: transmitter messages read and consumed, each note on a member channel
    // with its pitch bend, the player's expression on the manager channel, all else passed on.
    // The zone is set up at the first block and whenever its member count or bend range changes.
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    // While the host bypasses the bridge, the stream passes unchanged, except that the note-offs
    // of notes sounding on member channels still end them there.
    void processBlockBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return true; }

    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // The settings, and what the bridge did: how many notes it ended early because every member
    // channel was busy (saved with the settings, not restored).
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    int stolenNotes() const { return stolen.load (std::memory_order_relaxed); }

    bridge::Parameters parameters { *this };

private:
    void applySettings();
    void append (int position, const tonivar::MpeMessage* messages, int count);

    tonivar::MpeConverter converter;
    tonivar::MpeSettings applied;
    bool zoneAnnounced = false;
    MidiOutputBuffer output;
    tonivar::MpeMessage scratch[tonivar::MpeConverter::maxHeldNotes];   // notes ended, the set-up
    std::atomic<int> stolen { 0 };
};
