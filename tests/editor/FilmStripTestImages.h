// Film strips whose pixels say where they come from, and a way to see what a component draws.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace FilmStripTestImages
{
    // A vertical strip whose pixel (x, y) of frame f is opaque with red = x, green = f, blue = y.
    inline juce::Image taggedStrip (int frameWidth, int frameHeight, int frameCount)
    {
        juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * frameCount, false, juce::SoftwareImageType());
        for (int f = 0; f < frameCount; ++f)
            for (int y = 0; y < frameHeight; ++y)
                for (int x = 0; x < frameWidth; ++x)
                    strip.setPixelAt (x, f * frameHeight + y, juce::Colour ((juce::uint8) x, (juce::uint8) f, (juce::uint8) y));
        return strip;
    }

    // Everything the component paints, on a transparent image of its size.
    inline juce::Image render (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    // The frame (green tag) shown by every pixel of an image, or -1 if the pixels disagree. A frame
    // scaled to another size blends its outermost pixels with nothing: the inset leaves them out.
    inline int frameShown (const juce::Image& image, int inset = 0)
    {
        const auto frame = image.getPixelAt (inset, inset).getGreen();
        for (int y = inset; y < image.getHeight() - inset; ++y)
            for (int x = inset; x < image.getWidth() - inset; ++x)
                if (image.getPixelAt (x, y).getGreen() != frame || image.getPixelAt (x, y).getAlpha() != 255)
                    return -1;
        return frame;
    }

    // True when the image shows frame f of a tagged strip pixel for pixel, at the frame's own size.
    inline bool showsFrameExactly (const juce::Image& image, int frame)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != juce::Colour ((juce::uint8) x, (juce::uint8) frame, (juce::uint8) y))
                    return false;
        return true;
    }
}
