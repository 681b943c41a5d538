// The plug-in instance as the host sees it: a MIDI effect without audio that owns the parameters,
// the intonation engine, the transmit state and the settings file.
#pragma once

#include "MidiOutputBuffer.h"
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
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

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
    float sampleRate = 48000.0f;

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
    float blockTime() const;
    void handleEvent (const juce::MidiMessageMetadata& event);
    void requestRefresh();
    void publishEngineFlags();

    // The system clock while the transport is stopped counts from the instance's creation, so
    // that its seconds keep millisecond resolution in 32-bit floats however long the computer
    // has been running.
    juce::uint32 clockOrigin = juce::Time::getMillisecondCounter();

    MidiOutputBuffer output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZulpAudioProcessor)
};
