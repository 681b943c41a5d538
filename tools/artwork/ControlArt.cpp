// The 199-frame strips: the reset-time knob and the two faders.
#include "ControlArt.h"

#include <cmath>

namespace Artwork
{
namespace
{
    // Pointer angle clockwise from twelve o'clock: seven o'clock at frame 0, five o'clock at the last.
    float knobAngle (int frame) { return juce::degreesToRadians (knobFirstAngle + knobSweep * (float) frame / (float) (positionFrames - 1)); }

    struct Fader
    {
        int width;
        float trackX;         // centre line of the slot
        float capWidth, capHeight;
        float travelTop, travelBottom;  // cap centre at the last and first frame
        float scaleLeft, scaleRight;    // scale marks span
    };

    void drawFaderFrame (juce::Graphics& g, const Fader& f, float top, int frame)
    {
        const auto frameHeight = 77.0f;

        // Scale marks: eleven steps, longer at the ends and the middle.
        for (int step = 0; step <= 10; ++step)
        {
            const auto y = top + std::round (f.travelBottom + (f.travelTop - f.travelBottom) * (float) step / 10.0f);
            const auto major = step == 0 || step == 5 || step == 10;
            const auto length = (f.scaleRight - f.scaleLeft) * (major ? 1.0f : 0.6f);
            g.setColour (Palette::engravingShade);
            g.fillRect (juce::Rectangle<float> (f.scaleLeft, y, length, 1.0f).translated (0.0f, 1.0f));
            g.setColour (major ? Palette::legend : Palette::legendDim);
            g.fillRect (juce::Rectangle<float> (f.scaleLeft, y, length, 1.0f));
        }

        // The slot the cap runs in.
        const auto slot = juce::Rectangle<float> (f.trackX - 2.0f, top + 4.0f, 4.0f, frameHeight - 8.0f);
        g.setColour (juce::Colour (0xff070303));
        g.fillRoundedRectangle (slot, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.fillRect (slot.withTop (slot.getBottom() - 1.0f).reduced (1.0f, 0.0f).translated (0.0f, 1.0f));

        // The cap, rising from the bottom (first frame) to the top (last frame).
        const auto proportion = (float) frame / (float) (positionFrames - 1);
        // Snapped to whole pixels, so the cap stays crisp in every frame.
        const auto capY = top + std::round (f.travelBottom + (f.travelTop - f.travelBottom) * proportion);
        const auto cap = juce::Rectangle<float> (f.capWidth, f.capHeight).withCentre ({ f.trackX, capY });

        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (cap.translated (1.0f, 2.0f), 2.0f);
        juce::ColourGradient body (juce::Colour (0xff5a5654), 0.0f, cap.getY(), juce::Colour (0xff1c1a19), 0.0f, cap.getBottom(), false);
        body.addColour (0.45, juce::Colour (0xff3a3736));
        body.addColour (0.55, juce::Colour (0xff121110));
        g.setGradientFill (body);
        g.fillRoundedRectangle (cap, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawRoundedRectangle (cap.reduced (0.5f), 2.0f, 0.8f);

        // Grip grooves and the white index line at the cap's centre.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        for (float dy : { -4.0f, 3.0f })
            g.fillRect (juce::Rectangle<float> (cap.getX() + 2.0f, capY + dy, cap.getWidth() - 4.0f, 1.0f));
        g.setColour (juce::Colours::white);
        g.fillRect (juce::Rectangle<float> (cap.getX() + 2.0f, capY - 1.0f, cap.getWidth() - 4.0f, 2.0f));
    }

    juce::Image drawFader (const Fader& fader)
    {
        auto image = transparentImage (fader.width, 77 * positionFrames);
        juce::Graphics g (image);

        for (int frame = 0; frame < positionFrames; ++frame)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (0, frame * 77, fader.width, 77);
            drawFaderFrame (g, fader, (float) (frame * 77), frame);
        }

        return image;
    }
}

juce::Image drawResetKnob()
{
    constexpr int size = 45;
    auto image = transparentImage (size, size * positionFrames);
    juce::Graphics g (image);

    for (int frame = 0; frame < positionFrames; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        const auto top = (float) (frame * size);
        g.reduceClipRegion (0, frame * size, size, size);

        const juce::Point<float> centre { 22.5f, top + 22.5f };
        const auto angle = knobAngle (frame);
        const auto rotation = juce::AffineTransform::rotation (angle, centre.x, centre.y);

        // Drop shadow and the knurled skirt, whose grip notches turn with the knob.
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (juce::Rectangle<float> (40.0f, 40.0f).withCentre (centre.translated (1.0f, 1.8f)));
        g.setColour (juce::Colour (0xff151312));
        g.fillEllipse (juce::Rectangle<float> (40.0f, 40.0f).withCentre (centre));

        for (int notch = 0; notch < 36; ++notch)
        {
            juce::Path tick;
            tick.addRectangle (centre.x - 0.6f, centre.y - 19.5f, 1.2f, 3.0f);
            g.setColour (juce::Colour (0xff3b3735));
            g.fillPath (tick, juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * (float) notch / 36.0f, centre.x, centre.y)
                                  .followedBy (juce::AffineTransform::rotation (angle, centre.x, centre.y)));
        }

        // A dark cap with a satin top, lit from the upper left; the light stays put while the knob turns.
        const auto capArea = juce::Rectangle<float> (30.0f, 30.0f).withCentre (centre);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (capArea.expanded (1.0f));
        juce::ColourGradient rim (juce::Colour (0xffb8b4b0), centre.translated (-10.0f, -12.0f), juce::Colour (0xff242120), centre.translated (9.0f, 12.0f), false);
        g.setGradientFill (rim);
        g.fillEllipse (capArea);
        juce::ColourGradient face (juce::Colour (0xff5b5755), centre.translated (-7.0f, -9.0f), juce::Colour (0xff161413), centre.translated (8.0f, 10.0f), false);
        g.setGradientFill (face);
        g.fillEllipse (capArea.reduced (1.6f));
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.22f), centre.translated (-6.0f, -8.0f), juce::Colours::white.withAlpha (0.0f), centre.translated (1.0f, 1.0f), true);
        g.setGradientFill (sheen);
        g.fillEllipse (capArea.reduced (1.6f));

        // The pointer: a cream line from near the centre to the cap's edge, and a dot on the skirt.
        juce::Path pointer;
        pointer.addRoundedRectangle (centre.x - 1.2f, centre.y - 14.0f, 2.4f, 10.0f, 1.2f);
        juce::Path dot;
        dot.addEllipse (centre.x - 1.3f, centre.y - 19.4f, 2.6f, 2.6f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillPath (pointer, rotation.translated (0.5f, 0.7f));
        g.setColour (Palette::legend);
        g.fillPath (pointer, rotation);
        g.fillPath (dot, rotation);
    }

    return image;
}

juce::Image drawThinFader()
{
    return drawFader ({ 32, 14.0f, 20.0f, 12.0f, faderTravelTop, faderTravelBottom, 25.0f, 31.0f });
}

juce::Image drawWideFader()
{
    return drawFader ({ 75, 17.0f, 28.0f, 12.0f, faderTravelTop, faderTravelBottom, 33.0f, 40.0f });
}
}
