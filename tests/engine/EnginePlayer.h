// A small player for engine tests: notes by name, played and released on a running clock.
// Note names: scientific pitch with MIDI 60 = C4 (A4 = 69), sharps '#', flats 'b'.
#pragma once

#include "ZulpCode.h"

#include <sstream>
#include <string>
#include <vector>

inline int noteNumber (const std::string& name)
{
    static const int classes[7] { 9, 11, 0, 2, 4, 5, 7 };  // A B C D E F G
    int pc = classes[name.at (0) - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') { ++pc; ++i; }
    else if (i < name.size() && name[i] == 'b') { --pc; ++i; }
    return (std::stoi (name.substr (i)) + 1) * 12 + pc;
}

enum class Mode { harmonic, melodic };

struct Player
{
    ZulpCode engine;
    float now = 10.0f;
    float step = 0.05f;   // time between two events of a script
    int channel = 1;

    // A prepared engine on channel 1 (all channels on), automatic mode off, orchestral open
    // strings unless told otherwise.
    explicit Player (Mode mode, bool popMode = true)
    {
        engine.resetState_all();
        for (auto& on : engine.channelActive)
            on = 1;
        engine.autoMode = 0;
        engine.popMode = popMode ? 1 : 0;
        engine.harmonicMode = mode == Mode::harmonic ? 1 : 0;
        engine.melodicMode = mode == Mode::harmonic ? 0 : 1;
        engine.autoTime = 0.15f;
    }

    int press (const std::string& name)
    {
        const int r = engine.process (now, channel, noteNumber (name), 100);
        now += step;
        return r;
    }

    void release (const std::string& name)
    {
        engine.releaseNote (now, channel - 1, noteNumber (name));
        now += step;
    }

    // Plays a script and returns the results of its note-ons, in order. Tokens: "C4" presses and
    // holds a note, "-C4" releases it, "~" releases every held note, "+0.5" waits 0.5 s.
    std::vector<int> play (const std::string& script)
    {
        std::vector<int> results;
        std::istringstream tokens (script);
        for (std::string t; tokens >> t;)
        {
            if (t == "~")
            {
                for (const auto& h : held)
                    engine.releaseNote (now, channel - 1, noteNumber (h));
                held.clear();
                now += step;
            }
            else if (t[0] == '+')
                now += std::stof (t.substr (1));
            else if (t[0] == '-')
            {
                release (t.substr (1));
                for (size_t i = 0; i < held.size(); ++i)
                    if (held[i] == t.substr (1))
                        held.erase (held.begin() + static_cast<long> (i));
            }
            else
            {
                results.push_back (press (t));
                held.push_back (t);
            }
        }
        return results;
    }

    // A note that already sounds with a given value, as if placed earlier (not in the history).
    void sounding (const std::string& name, int32_t value)
    {
        const int n = noteNumber (name);
        engine.noteValue[n] = value;
        engine.noteOnCount[n] += 1;
        engine.heldNoteCount += 1;
        held.push_back (name);
    }

    int32_t valueOf (const std::string& name) const { return engine.noteValue[noteNumber (name)]; }

    std::vector<std::string> held;
};

// Cents of an engine result, as the processor transmits them (1419 = 0 cents, 100 per cent).
inline int resultFor (int32_t value) { return (value + 6000) / 10; }
