// The 199-frame strips: the reset-time knob and the two faders.
#pragma once

#include "ArtworkStyle.h"

namespace Artwork
{
    constexpr int positionFrames = 199;

    juce::Image drawResetKnob();
    juce::Image drawThinFader();   // auto speed, 32 x 77 frames
    juce::Image drawWideFader();   // emotion strength, 75 x 77 frames, shown 52 pixels wide by the window
}
