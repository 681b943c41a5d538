// Drives the engine with arbitrary streams of note-ons, note-offs and setting changes and checks
// what must hold whatever is played: results from the documented set, values inside their range,
// the two modes complementary, and (under the sanitizers) no out-of-bounds access.
#include "ZulpCode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void check (bool ok)
{
    if (! ok)
        std::abort();
}

bool isDocumentedResult (int r)
{
    return r == engineResult::neutral || r == engineResult::keyswitch || (r >= 19 && r <= 3419);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ZulpCode e;
    for (int c = 0; c < 16; ++c)
        e.channelActive[c] = 1;
    e.autoTime = 0.15f;
    e.resetState_all();

    float time = 0.0f;
    for (size_t i = 0; i + 3 <= size; i += 3)
    {
        const uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
        time += (float) (op >> 4) * 0.02f;   // 0 .. 300 ms between events
        const int channel = a >> 4;

        switch (op & 0x07)
        {
            case 0:
            case 1:
            case 2:
            {
                const int r = e.process (time, channel + 1, b & 0x7f, 1 + (a & 0x0f) * 8);
                check (isDocumentedResult (r));
                break;
            }
            case 3:
            case 4:
                e.releaseNote (time, channel, b & 0x7f);
                break;
            case 5:   // a channel switched off or on, its key range changed
                e.channelActive[channel] = (uint8_t) (b & 1);
                if (! e.channelActive[channel])
                    e.channelMute[channel] = 1;
                e.lowKey[channel] = (b >> 1) & 0x3f;
                e.highKey[channel] = 127 - (a & 0x0f);
                break;
            case 6:   // keyswitch notes, transmitter note and switches
                e.modeKeyswitchNote = b & 0x7f;
                e.autoKeyswitchNote = (b + a) & 0x7f;
                e.resetKeyswitchNote = a & 0x7f;
                e.transmitterNote = (b * 3) & 0x7f;
                e.modeKeyswitchOn = a & 1;
                e.autoKeyswitchOn = (a >> 1) & 1;
                e.resetKeyswitchOn = (a >> 2) & 1;
                break;
            case 7:   // mode, pop mode, emotion strength, times
            {
                const int melodic = b & 1;
                if (melodic != e.melodicMode)
                    e.modeChangePending = 1;
                e.melodicMode = melodic;
                e.harmonicMode = 1 - melodic;
                e.autoMode = (b >> 1) & 1;
                e.popMode = (b >> 2) & 1;
                e.emotionStrength = 1000 + a * 74;
                e.resetTime = 0.1f + (float) (b >> 3) * 0.03f;
                break;
            }
        }

        check (e.melodicMode == 1 - e.harmonicMode);
        check (e.heldNoteCount >= 0);
        check (e.currentValue >= pitch::lowest && e.currentValue <= pitch::highest);
        for (int n = 0; n < 128; ++n)
            check (e.noteValue[n] >= pitch::lowest && e.noteValue[n] <= pitch::highest);
    }
    return 0;
}
