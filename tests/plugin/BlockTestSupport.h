// A prepared processor to push events through, and a play head to steer its clock.
#pragma once

#include "MidiEvents.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

// A play head whose transport plays (or not) at a fixed time.
struct FixedPlayHead : juce::AudioPlayHead
{
    bool playing = true;
    double seconds = 1.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSeconds (seconds);
        return info;
    }
};

constexpr double testRate = 48000.0;
constexpr int testBlock = 512;

// A constructed and prepared processor and one MIDI buffer reused for every block, as hosts do.
struct PreparedProcessor
{
    ZulpAudioProcessor processor;
    juce::AudioBuffer<float> audio { 0, testBlock };
    juce::MidiBuffer midi;

    PreparedProcessor() { processor.prepareToPlay (testRate, testBlock); }

    Events run (const Events& in)
    {
        fill (midi, in);
        processor.processBlock (audio, midi);
        return read (midi);
    }

    void set (Param::Index p, float plainValue) { processor.parameters.write (p, plainValue); }
};
