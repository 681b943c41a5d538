// Pictures for the documentation: every strip's frames side by side, and the whole panel as the
// window shows it, with the real widgets drawing their frames at their places.
#pragma once

#include "ArtworkSet.h"

namespace Artwork
{
    juce::Image drawStripOverview (const Fonts&, const std::vector<Strip>&);
    juce::Image drawPanelPreview (const std::vector<Strip>&);
}
