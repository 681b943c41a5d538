// Harmonic mode: a note placed by octaves, fifths, chord templates and the chord that sounds.
#include "ZulpCode.h"

void ZulpCode::harmonicAnalysis (int) {}
