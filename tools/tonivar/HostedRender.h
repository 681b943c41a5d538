// The host side of a rendering: the hosted plug-in as a block processor with a playing transport,
// and its parameters found by their IDs.
#pragma once

#include "Render.h"
#include "NoteTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The hosted parameter with a plug-in parameter ID ("emotionstrength"), or null. A VST3 host sees
// numbers, derived from the ID strings by the plug-in's framework.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id);

// The plain range of a hosted parameter as its value texts show it; false if they are not numbers
// (a switch reads "Off"/"On" and counts as 0 ... 1).
struct PlainRange
{
    double minimum = 0.0, maximum = 1.0;
    bool whole = false;   // whole numbers only
};
PlainRange plainRangeOf (juce::AudioProcessorParameter& p);

// Sets a plain value; false with a message naming the parameter and its range if it does not fit.
bool setPlainValue (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& value,
                    juce::String& error);

// What the parameters say about notes that get no tuning.
tonivar::TuningContext tuningContextOf (juce::AudioPluginInstance& plugin);
int transmitterNoteOf (juce::AudioPluginInstance& plugin);

// The mode is read back from the plug-in after a block only when it can have changed there: when
// the block holds a note-on of an enabled keyswitch note, or any note-on while automatic mode is on.
class HostedProcessor : public tonivar::BlockProcessor, private juce::AudioPlayHead
{
public:
    HostedProcessor (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize,
                     const tonivar::TuningContext& context);
    ~HostedProcessor() override;

    void processBlock (std::int64_t blockIndex, const std::vector<tonivar::BlockEvent>& in,
                       std::vector<tonivar::BlockEvent>& out) override;
    int mode() const override;

private:
    juce::Optional<PositionInfo> getPosition() const override;
    void readModes();
    bool modeMayChange (const std::vector<tonivar::BlockEvent>& in) const;

    juce::AudioPluginInstance& plugin;
    double sampleRate;
    int blockSize;
    std::int64_t currentBlock = 0;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    juce::AudioProcessorParameter* melodic = nullptr;
    std::vector<int> keyswitchNotes;
    int modeAfterBlock = -1;
    bool automatic = true;   // automatic mode switching is on
};
