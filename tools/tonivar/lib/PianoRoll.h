// The piano roll: every note of the input as a bar, coloured by its deviation in cents.
#pragma once

#include "NoteTable.h"

#include <string>

namespace tonivar
{
// The colour of a deviation: blue below equal temperament, red above, light grey at 0;
// full strength at 20 cents either way.
std::string colourForCents (int cents);

std::string pianoRollSvg (const std::vector<NoteResult>& notes, const TuningContext& context, const std::string& title);
} // namespace tonivar
