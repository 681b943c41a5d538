// The plug-in instance as the host sees it: a MIDI effect without audio that owns the parameters,
// the intonation engine, the transmit state and the settings file.
#pragma once

#include "MidiOutputBuffer.h"
#include "ParameterAnnouncer.h"
#include "ParameterTable.h"
#include "ZulpCode.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// The velocity of the transmitter message for an engine result: 63 plus the deviation in whole
// cents (truncated towards zero), within 1 ... 127.
int tuningVelocity (int engineResult);

class ZulpAudioProcessor : public juce::AudioProcessor
{
public:
    ZulpAudioProcessor();
    ~ZulpAudioProcessor() override;

    const juce::String getName() const override { return "Belmara Tonivar"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // While the host bypasses the plug-in: all MIDI passes unchanged and nothing is transmitted,
    // but the releases are counted as in processBlock, so no note stays held in the engine.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return true; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    // ---- shared with the editor -------------------------------------------------------------
    std::atomic<bool> editorOpen { false };
    std::atomic<bool> editorRefreshPending { false };

    ParameterSet parameters;

    // Stretch state last transmitted; read by the editor.
    std::atomic<int> stretchOn { 1 };

    // ---- transmit state (audio thread) --------------------------------------------------------
    int lastStretchValue = 0;
    bool tuningSent = false;
    // The block's copy of "midibypassonoff"; read by the editor.
    std::atomic<int> midiBypass { 0 };

    ZulpCode engine;

    float blockStartTime = 0.0f;
    float sampleRate = 48000.0f;   // the last valid rate the host prepared with

    // The clock read while the transport is stopped: milliseconds on a counter that only ever
    // moves forward (wrapping at 2^32). The system's counter unless a test sets its own, before
    // the first block.
    using MillisecondClock = juce::uint32 (*)();
    void useMillisecondClock (MillisecondClock clock);

    // Note-ons passed to the engine less the note-offs passed back, per channel and key (never
    // below 0): what All Notes Off and All Sound Off release.
    int32_t heldNotes[16][128] {};
    int64_t heldNotesTotal = 0;

    juce::ApplicationProperties settings;

    // The engine's states that the editor shows, published at the end of every block (before the
    // first, what the default settings give). Each is written only by the block processing; a
    // reader may see a value one block old.
    struct EngineFlags
    {
        EngineFlags()
        {
            for (auto& on : channelActive)
                on.store (1, std::memory_order_relaxed);
        }

        std::array<std::atomic<uint8_t>, 16> channelActive;
        std::atomic<int> modeKeyswitchOn { 1 };
        std::atomic<int> resetKeyswitchOn { 1 };
        std::atomic<int> autoKeyswitchOn { 1 };
        std::atomic<int> popMode { 0 };
        std::atomic<int> autoMode { 1 };
        std::atomic<int> melodicMode { 1 };
    };
    EngineFlags engineFlags;

private:
    void openSettings();
    void saveSettings();

    // The steps of one block.
    void copyParametersToEngine();
    void copyReleaseSettingsToEngine();
    float blockTime();
    float eventTime (int samplePosition) const;
    // An event at sample `p` of the block (inside it, wherever the host placed the event).
    void handleEvent (const juce::MidiMessageMetadata& event, int p);
    void releaseBookkeeping (const juce::MidiMessageMetadata& event, float time);
    void releaseChannel (int channel0, float time);
    void requestRefresh();
    void writeBack (Param::Index parameter, bool on);
    void publishEngineFlags();

    // The clock while the transport is stopped counts seconds from an origin: the instance's
    // creation, moved forward whenever the clock has run for a while and no note is held (the
    // engine's stored times move with it), so that its 32-bit float seconds keep a resolution far
    // below a millisecond however long the computer and the instance have been running.
    MillisecondClock millisecondClock = &juce::Time::getMillisecondCounter;
    juce::uint32 clockOrigin = millisecondClock();

    MidiOutputBuffer output;
    ParameterAnnouncer announcer { parameters };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZulpAudioProcessor)
};
