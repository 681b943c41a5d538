// The six-frame button strips, the power switch and the two indicator lamps.
#pragma once

#include "ArtworkStyle.h"

#include <array>

namespace Artwork
{
    // Frames of a six-frame button strip, top to bottom.
    enum ButtonFrame { normalOff, normalOn, pressedOff, pressedOn, hoverOff, hoverOn };

    struct LabelledButton
    {
        juce::String label;
        int width;                    // frame width; the window may show the button cropped or stretched
        int visibleWidth;             // the width at which the window shows it; narrower ones are cropped
        juce::Colour lampColour;
        std::array<bool, 6> lampLit;  // per frame
        bool lampInNormalOff = true;  // false: the normal off frame shows no lamp at all
    };

    // Lamps lit in the normal on and mouse-over on frames.
    constexpr std::array<bool, 6> litWhenOn  { false, true, false, false, false, true };
    // Lamps lit in the normal off and mouse-over off frames (a lamp that marks the off side).
    constexpr std::array<bool, 6> litWhenOff { true, false, false, false, true, false };

    juce::Image drawLabelledButton (const Fonts&, const LabelledButton&);

    // Whether the lamp and the label fit into the part of the frame the window shows: the body up
    // to three pixels before the button's right end.
    bool labelFits (const Fonts&, const LabelledButton&);
    juce::Image drawStretchButton (const Fonts&);
    juce::Image drawPowerSwitch();
    juce::Image drawIndicatorLamp (juce::Colour colour);
}
