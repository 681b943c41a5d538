// The plug-in instance as the host sees it: a MIDI effect without audio that owns the parameters,
// the intonation engine, the transmit state and the settings file.
#pragma once

#include "ParameterTable.h"
#include "ZulpCode.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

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

private:
    void openSettings();
    void saveSettings();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZulpAudioProcessor)
};
