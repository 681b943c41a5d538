// Chord templates read against the recent intervals (see ChordTemplates.h).
#include "ChordTemplates.h"

#include "EngineQueries.h"

void computeIntervalList (const int32_t (&iv)[7], int32_t (&c)[7])
{
    // Where each interval first occurs: iv[j] is among iv[0..k-1] exactly when that lies before k.
    int firstAt[7];
#pragma GCC unroll 7
    for (int j = 0; j < 7; ++j)
    {
        firstAt[j] = j;
#pragma GCC unroll 7
        for (int i = 0; i < j; ++i)
        {
            if (iv[i] == iv[j])
            {
                firstAt[j] = i;
                break;
            }
        }
    }

    for (int k = 0; k < 7; ++k)
    {
        int j = k;
        while (j < 7 && firstAt[j] < k)
            ++j;
        c[k] = j < 7 ? iv[j] : iv[k];
    }
}

namespace
{
// Which of the 26 templates contain each interval -11..+11 (bit t for template t). Built once,
// at program start, from the fixed chord shapes; the empty marker and anything else is in none.
struct TemplateMembership
{
    uint32_t ofInterval[23] {};

    TemplateMembership()
    {
        for (int t = 0; t < 26; ++t)
            for (int32_t v : chordTemplates[t])
                if (v >= -11 && v <= 11)
                    ofInterval[v + 11] |= 1u << t;
    }

    uint32_t operator() (int32_t v) const { return (v >= -11 && v <= 11) ? ofInterval[v + 11] : 0u; }
};

const TemplateMembership templatesWith;

bool isThirdOrSixth (int v) { return isOneOf (v, { -8, -3, 4, 9 }); }
bool isMajorThirdOrMinorSixth (int v) { return v == -8 || v == 4; }
bool isMinorThirdOrMajorSixth (int v) { return v == 9 || v == -3; }
}

ChordTemplateReader::ChordTemplateReader (const int32_t (&c)[7])
{
    auto windowAt = [&c] (int first) {
        return Window { templatesWith (c[first]), templatesWith (c[first + 1]), templatesWith (c[first + 2]),
                        templatesWith (c[first + 3]) };
    };

    windows[windowCount++] = windowAt (0);

    if (isThirdOrSixth (c[0]))
        windows[windowCount++] = windowAt (1);

    // A complete triad in the two most recent intervals: look further back in the list.
    if ((isMajorThirdOrMinorSixth (c[0]) && isMinorThirdOrMajorSixth (c[1]))
        || (isMinorThirdOrMajorSixth (c[0]) && isMajorThirdOrMinorSixth (c[1])))
        windows[windowCount++] = windowAt (3);
}
