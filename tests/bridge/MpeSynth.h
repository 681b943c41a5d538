// A synth in MPE mode as the tests hear the bridge's output: it reads the zone and the pitch-bend
// ranges from the set-up messages, keeps every channel's bend and sounding notes, and writes what
// it does as short lines ("on 2:60 +14" is key 60 on channel 2 sounding 14 cents sharp).
#pragma once

#include "../plugin/MidiEvents.h"

#include <cmath>
#include <string>
#include <vector>

struct MpeSynth
{
    struct Note
    {
        int channel, key;
        double cents;
    };

    std::vector<std::string> log;
    std::vector<Note> notesPlayed;   // every note-on, in order
    int members = 0;                 // of the zone, 0 until configured
    int range[16] {};                // semitones per channel, 0 until set
    int bend[16];
    std::vector<int> sounding[16];
    int parameterMsb[16], parameterLsb[16];

    MpeSynth()
    {
        for (int c = 0; c < 16; ++c)
        {
            bend[c] = 8192;
            parameterMsb[c] = parameterLsb[c] = 127;
        }
    }

    double centsOn (int ch) const { return (bend[ch] - 8192) * 100.0 * range[ch] / 8192.0; }

    int stillSounding() const
    {
        int n = 0;
        for (const auto& s : sounding)
            n += (int) s.size();
        return n;
    }

    void play (const Events& events)
    {
        for (const auto& e : events)
            play (e.bytes);
    }

    void play (const std::vector<juce::uint8>& b)
    {
        const int kind = b[0] & 0xF0, ch = b[0] & 0x0F;
        const auto where = std::to_string (ch + 1) + ":" + std::to_string (b.size() > 1 ? b[1] : 0);
        if (b[0] >= 0xF0)
        {
            log.push_back ("system " + std::to_string (b.size()) + " bytes");
            return;
        }
        if (kind == 0x90 && b[2] > 0)
        {
            const double cents = centsOn (ch);
            char text[64];
            std::snprintf (text, sizeof text, "on %s %+d%s", where.c_str(), (int) std::lround (cents),
                           ch == 0 || ch > members ? " outside the zone" : "");
            log.push_back (text);
            notesPlayed.push_back ({ ch + 1, b[1], cents });
            sounding[ch].push_back (b[1]);
            return;
        }
        if (kind == 0x80 || kind == 0x90)
        {
            auto& s = sounding[ch];
            const auto found = std::find (s.begin(), s.end(), (int) b[1]);
            log.push_back ("off " + where + (found == s.end() ? " unmatched" : ""));
            if (found != s.end())
                s.erase (found);
            return;
        }
        if (kind == 0xE0)
        {
            const int value = b[1] | (b[2] << 7);
            if (ch == 0)
                log.push_back ("bend 1:" + std::to_string (value));
            else if (! sounding[ch].empty() && value != bend[ch])
                log.push_back ("retune " + std::to_string (ch + 1));
            bend[ch] = value;
            return;
        }
        if (kind == 0xD0)
        {
            log.push_back ("pressure " + where);
            return;
        }
        if (kind == 0xB0)
        {
            controller (ch, b[1], b[2]);
            return;
        }
        log.push_back ("status " + std::to_string (b[0]) + " " + where);
    }

    // Registered parameters: 6 on the manager channel configures the zone, 0 sets a channel's
    // pitch-bend range. Once the last member channel has its range, one line says what the zone is.
    void controller (int ch, int number, int value)
    {
        if (number == 101 || number == 100)
        {
            (number == 101 ? parameterMsb : parameterLsb)[ch] = value;
            return;
        }
        const bool registered = parameterMsb[ch] == 0 && (number == 6 || number == 38);
        if (! registered)
        {
            log.push_back ("cc " + std::to_string (ch + 1) + ":" + std::to_string (number) + "=" + std::to_string (value));
            return;
        }
        if (number == 38)
        {
            if (value != 0)
                log.push_back ("range with cents on " + std::to_string (ch + 1));
            return;
        }
        if (parameterLsb[ch] == 6 && ch == 0)
        {
            members = value;
            for (int c = 1; c < 16; ++c)
                range[c] = c <= members ? 48 : 0;   // what the configuration message sets
            range[0] = 2;
        }
        else if (parameterLsb[ch] == 0)
        {
            range[ch] = value;
            if (ch == members)
            {
                bool same = range[0] == 2;
                for (int c = 2; c <= members; ++c)
                    same = same && range[c] == range[1];
                log.push_back ("zone " + std::to_string (members) + " range " + std::to_string (range[1])
                               + (same ? "" : " (not on every channel, or the manager's is not 2)"));
            }
        }
        else
            log.push_back ("registered parameter " + std::to_string (parameterLsb[ch]) + " on " + std::to_string (ch + 1));
    }
};
