// The 199-frame strips: the reset-time knob and the two faders.
#pragma once

#include "ArtworkStyle.h"

namespace Artwork
{
    constexpr int positionFrames = 199;

    // The knob's pointer travel in degrees clockwise from twelve o'clock: from about seven to about
    // five o'clock, the angles a rotary slider gives its range when dragged round, so the pointer
    // stays under the mouse.
    constexpr float knobFirstAngle = -144.0f, knobSweep = 288.0f;

    // A vertical slider puts its range between its thumb radius (12 pixels) from the top and from the
    // bottom of a 77-pixel frame: the fader cap's centre travels the same way, so a click lands on it.
    constexpr float faderTravelTop = 12.0f, faderTravelBottom = 65.0f;

    juce::Image drawResetKnob();
    juce::Image drawThinFader();   // auto speed, 32 x 77 frames
    juce::Image drawWideFader();   // emotion strength, 75 x 77 frames, shown 52 pixels wide by the window
}
