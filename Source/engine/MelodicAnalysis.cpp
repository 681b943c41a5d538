// Melodic mode: a note placed by the melodic line, its fifths and leading notes.
#include "ZulpCode.h"

void ZulpCode::melodicAnalysis (int) {}
