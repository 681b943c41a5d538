// What the film-strip controls share: the frame size of a strip and the frame a value shows.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace FilmStripFrames
{
    // Frames are equal and stacked top to bottom (or left to right when horizontal), frame 0 first.
    inline juce::Point<int> frameSize (const juce::Image& strip, int frameCount, bool horizontal)
    {
        if (! strip.isValid() || frameCount < 1)
            return {};

        return horizontal ? juce::Point<int> { strip.getWidth() / frameCount, strip.getHeight() }
                          : juce::Point<int> { strip.getWidth(), strip.getHeight() / frameCount };
    }

    // The linear position in the range picks the frame; the last frame shows only at the maximum.
    inline int frameForValue (double value, double minimum, double maximum, int frameCount)
    {
        const auto proportion = (value - minimum) / (maximum - minimum);
        return (int) ((frameCount - 1) * proportion);
    }

    // Draws one frame of a strip scaled into the whole of a component's bounds.
    inline void drawFrameFilling (juce::Graphics& g, const juce::Image& strip, int index, bool horizontal,
                                  int frameWidth, int frameHeight, int width, int height)
    {
        const auto sourceX = horizontal ? index * frameWidth : 0;
        const auto sourceY = horizontal ? 0 : index * frameHeight;
        g.drawImage (strip, 0, 0, width, height, sourceX, sourceY, frameWidth, frameHeight, false);
    }
}
