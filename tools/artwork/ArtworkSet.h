// The 32 images of the window, in the order they are embedded, each with its file name and frame count.
#pragma once

#include "ArtworkStyle.h"

#include <vector>

namespace Artwork
{
    struct Strip
    {
        juce::String fileName;
        int frameCount;
        juce::Image image;
    };

    // Draws every image; a label that would not show whole in the window is added to the problems.
    std::vector<Strip> drawAllStrips (const Fonts&, juce::StringArray& problems);
}
