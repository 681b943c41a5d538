// The note-on path of the engine: range and keyswitches, bookkeeping, chords on sounding notes,
// phrase starts, automatic mode, then the mode's analysis, storing and encoding.
#include "ZulpCode.h"

int ZulpCode::process (float, int, int, int)
{
    return engineResult::neutral;
}
