// Chord templates read against the recent intervals: the list of distinct recent intervals and
// the three windows of it in which a template group can recognise a chord.
#pragma once

#include "ZulpCode.h"

#include <cstdint>

// The recent intervals with repeats pushed back: c[k] is the first of iv[k..6] that is not among
// iv[0..k-1] (the raw intervals, not the earlier entries of c), or iv[k] when there is none.
void computeIntervalList (const int32_t (&recentIntervals)[7], int32_t (&list)[7]);

// A template group matches when one of its templates *takes* three listed intervals a, b and
// (x or y) - or, for the groups that must be *fully taken*, all four - in one of the windows:
//   1. c[0], c[1], c[2] | c[3]                always;
//   2. c[1], c[2], c[3] | c[4]                when c[0] is a third or a sixth (-8, -3, 4, 9);
//   3. c[3], c[4], c[5] | c[6]                when c[0] and c[1] are a major and a minor third
//                                             (or sixth) of one triad, in either order.
enum class TemplateMatch
{
    takes,
    fullyTakes
};

// The windows that apply to one interval list, read once per note and then asked group by group.
// Membership of the intervals in the templates is looked up in a table built once from the fixed
// chord shapes (the same shapes every engine record holds in chordTemplate).
class ChordTemplateReader
{
public:
    explicit ChordTemplateReader (const int32_t (&list)[7]);

    // Defined here so that, with a constant group, the group's mask folds into the code.
    bool groupMatches (TemplateGroup group, TemplateMatch match) const
    {
        if (group.first < 0 || group.count <= 0 || group.first + group.count > 26)
            return false;
        const uint32_t inGroup = ((1u << group.count) - 1u) << group.first;

        for (int w = 0; w < windowCount; ++w)
        {
            const Window& win = windows[w];
            const uint32_t third = match == TemplateMatch::takes ? (win.x | win.y) : (win.x & win.y);
            if ((inGroup & win.a & win.b & third) != 0)
                return true;
        }
        return false;
    }

private:
    // For each window: the templates (one bit each) that contain a, b, x and y.
    struct Window
    {
        uint32_t a, b, x, y;
    };
    Window windows[3];
    int windowCount = 0;
};
