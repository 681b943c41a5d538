// A prepared processor to push events through, and a play head to steer its clock.
#pragma once

#include "MidiEvents.h"
#include "PluginProcessor.h"
#include "../support/TransportPlayHead.h"

#include <gtest/gtest.h>

// A play head whose transport plays (or not) at a fixed time.
struct FixedPlayHead : TransportPlayHead
{
    FixedPlayHead() : TransportPlayHead (true, 1.0) {}
};

constexpr double testRate = 48000.0;
constexpr int testBlock = 512;

// Note-ons over the whole block and all 16 channels (below the keyswitch notes), every fourth
// followed by a controller or a pitch bend and now and then a long system-exclusive message,
// until `count` events: as full a block as a VST3 host can deliver.
inline Events denseBlock (int count, bool withOthers)
{
    Events events;
    for (int i = 0; (int) events.size() < count; ++i)
    {
        const int position = (int) ((long) i * testBlock / count);
        const int channel = 1 + i % 16;
        events.push_back (noteOn (position, channel, 24 + (i * 7) % 60, 1 + i % 127));
        if (withOthers && i % 4 == 3 && (int) events.size() < count)
            events.push_back (i % 8 == 3 ? controller (position, channel, 1, i % 128) : pitchBend (position, channel, i % 16384));
        if (withOthers && i % 64 == 5 && (int) events.size() < count)
            events.push_back (sysex (position, 200));
    }
    return events;
}

// A note-off for every note-on among the events, at its position.
inline Events releasesOf (const Events& in)
{
    Events events;
    for (const auto& e : in)
        if ((e.bytes[0] & 0xf0) == 0x90)
            events.push_back (noteOff (e.position, (e.bytes[0] & 0x0f) + 1, e.bytes[1]));
    return events;
}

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
