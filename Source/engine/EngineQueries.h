// The questions every tuning rule asks: what sounds a few semitones away from the new note, and
// which intervals lead to it from the recent notes.
#pragma once

#include "ZulpCode.h"

#include <cstdint>
#include <initializer_list>

inline bool isNoteNumber (int v) { return v >= 0 && v <= 127; }

// The pitch class 0..11 of a note number (never negative, so the cheaper unsigned division).
inline int pitchClass (int note) { return static_cast<int> (static_cast<unsigned> (note) % 12u); }

// The keyboard seen from the new note n.
struct Around
{
    const ZulpCode& engine;
    int n;

    bool onKeyboard (int d) const { return isNoteNumber (n + d); }
    // a sounding note d semitones away, with a value above 0
    bool presentAt (int d) const { return onKeyboard (d) && engine.noteValue[n + d] > 0; }
    // any sounding note d semitones away
    bool occupiedAt (int d) const { return onKeyboard (d) && engine.noteValue[n + d] != 0; }
    // its stored value (0 off the keyboard)
    int32_t valueAt (int d) const { return onKeyboard (d) ? engine.noteValue[n + d] : 0; }

    bool presentAtAny (std::initializer_list<int> ds) const
    {
        for (int d : ds)
            if (presentAt (d))
                return true;
        return false;
    }
    bool occupiedAtAny (std::initializer_list<int> ds) const
    {
        for (int d : ds)
            if (occupiedAt (d))
                return true;
        return false;
    }
};

// A set of intervals -11..+11 as a bit mask (bit iv + 11); the empty marker takes bit 23.
struct IntervalSet
{
    uint32_t bits = 0;

    static constexpr uint32_t bitOf (int iv)
    {
        return (iv >= -11 && iv <= 11) ? (1u << (iv + 11)) : (iv == noRecentInterval ? (1u << 23) : 0u);
    }

    static IntervalSet of (const int32_t* iv, int count)
    {
        IntervalSet s;
        for (int k = 0; k < count; ++k)
            s.bits |= bitOf (iv[k]);
        return s;
    }

    bool has (int iv) const { return (bits & bitOf (iv)) != 0; }
    bool hasAny (std::initializer_list<int> ivs) const
    {
        for (int iv : ivs)
            if (has (iv))
                return true;
        return false;
    }
    bool hasAll (std::initializer_list<int> ivs) const
    {
        for (int iv : ivs)
            if (! has (iv))
                return false;
        return true;
    }
};

// Whether a single interval is one of the given ones.
inline bool isOneOf (int v, std::initializer_list<int> vs)
{
    for (int x : vs)
        if (v == x)
            return true;
    return false;
}
