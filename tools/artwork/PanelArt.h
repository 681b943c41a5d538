// The window background: the red brushed panel with its title and every legend.
#pragma once

#include "ArtworkStyle.h"

namespace Artwork
{
    juce::Image drawPanel (const Fonts&);
}
