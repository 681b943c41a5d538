// The blocks the processing benchmarks play, as a VST3 host delivers them: the fullest block the
// protocol allows, dense musical blocks and sparse ones. Each block keeps its note events and its
// controllers apart, as a VST3 host does (events in the event list, controllers and pitch bend as
// parameter points); asMidi gives the MIDI that processBlock receives for it.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

struct Block
{
    struct Note
    {
        int position, channel, pitch, velocity;   // channel 0..15
        bool on;
    };
    struct Controller
    {
        int position, channel, number, value;   // number 128: pitch bend, value 0..16383
    };
    std::vector<Note> notes;   // sorted by position
    std::vector<Controller> controllers;

    int count() const { return (int) (notes.size() + controllers.size()); }
};

using Stream = std::vector<Block>;
constexpr int pitchBend = 128;

// "worst", "dense" or "sparse", made once.
const Stream& streamNamed (const std::string& name);

// The MIDI a VST3 wrapper hands processBlock for the block: controllers first, then the notes,
// each placed after the events at or before its position.
juce::MidiBuffer asMidi (const Block& block);
