// Chord templates read against the recent intervals (see ChordTemplates.h).
#include "ChordTemplates.h"

#include "EngineQueries.h"

void computeIntervalList (const int32_t (&iv)[7], int32_t (&c)[7])
{
    for (int k = 0; k < 7; ++k)
    {
        c[k] = iv[k];
        for (int j = k; j < 7; ++j)
        {
            bool seenBefore = false;
            for (int i = 0; i < k; ++i)
                seenBefore = seenBefore || iv[i] == iv[j];

            if (! seenBefore)
            {
                c[k] = iv[j];
                break;
            }
        }
    }
}

namespace
{
// One window of the interval list, as interval-set bits: two intervals that must both be in the
// template, then two of which one (or, fully taken, both) must be.
struct Window
{
    uint32_t a, b, x, y;

    static Window of (const int32_t (&c)[7], int first)
    {
        return { IntervalSet::bitOf (c[first]), IntervalSet::bitOf (c[first + 1]),
                 IntervalSet::bitOf (c[first + 2]), IntervalSet::bitOf (c[first + 3]) };
    }

    bool takenBy (uint32_t shape, TemplateMatch match) const
    {
        if ((shape & a) == 0 || (shape & b) == 0)
            return false;
        return match == TemplateMatch::takes ? (shape & (x | y)) != 0
                                             : ((shape & x) != 0 && (shape & y) != 0);
    }
};

uint32_t shapeOf (const int32_t (&intervals)[4])
{
    uint32_t bits = 0;
    for (int32_t v : intervals)
        bits |= IntervalSet::bitOf (v);
    return bits;
}

bool isThirdOrSixth (int v) { return isOneOf (v, { -8, -3, 4, 9 }); }
bool isMajorThirdOrMinorSixth (int v) { return v == -8 || v == 4; }
bool isMinorThirdOrMajorSixth (int v) { return v == 9 || v == -3; }
}

bool templateGroupMatches (const int32_t (&templates)[26][4], TemplateGroup group, TemplateMatch match,
                           const int32_t (&c)[7])
{
    Window windows[3];
    int windowCount = 0;

    windows[windowCount++] = Window::of (c, 0);

    if (isThirdOrSixth (c[0]))
        windows[windowCount++] = Window::of (c, 1);

    // A complete triad in the two most recent intervals: look further back in the list.
    if ((isMajorThirdOrMinorSixth (c[0]) && isMinorThirdOrMajorSixth (c[1]))
        || (isMinorThirdOrMajorSixth (c[0]) && isMajorThirdOrMinorSixth (c[1])))
        windows[windowCount++] = Window::of (c, 3);

    for (int t = group.first; t < group.first + group.count; ++t)
    {
        if (t < 0 || t >= 26)
            continue;

        const uint32_t shape = shapeOf (templates[t]);
        for (int w = 0; w < windowCount; ++w)
            if (windows[w].takenBy (shape, match))
                return true;
    }
    return false;
}
