// The six-frame button strips, the power switch and the two indicator lamps.
#include "ButtonArt.h"

#include <cmath>

namespace Artwork
{
namespace
{
    // Height of one frame in every six-frame strip here, the stretch button included. Frame n
    // covers rows 16n to 16n + 15 of its image.
    constexpr int buttonFrameHeight = 16;
    // labelFits measures with the same left offset and font height that drawLabelledButton draws
    // with, so the check matches the drawn pixels.
    constexpr float labelLeft = 15.0f, labelFontHeight = 10.0f;

    // Relies on ButtonFrame's order: normalOn, pressedOn and hoverOn are the odd values 1, 3 and
    // 5.
    bool isOnFrame (int frame)      { return frame % 2 == 1; }
    bool isPressedFrame (int frame) { return frame == pressedOff || frame == pressedOn; }
    bool isHoverFrame (int frame)   { return frame == hoverOff || frame == hoverOn; }

    // A key cap the full width of the frame; only vertical gradients, so the window can stretch or
    // crop its body and keep the frame's last columns as the right end.
    void drawKeyCap (juce::Graphics& g, juce::Rectangle<float> area, int frame)
    {
        // A pressed frame (2 or 3) takes the darkest plate, a hover frame (4 or 5) the lightest,
        // and frames 0 and 1 the plain plate.
        const auto base = isPressedFrame (frame) ? Palette::platePressed
                        : isHoverFrame (frame)   ? Palette::plateHover
                                                 : Palette::plate;
        const auto cap = area.reduced (0.5f);

        // The near-black outer cap stays visible as a one-pixel border once the face is drawn one
        // pixel inside it.
        g.setColour (juce::Colour (0xff0a0606));
        g.fillRoundedRectangle (cap, 3.0f);

        const auto face = cap.reduced (1.0f);
        // Both gradient points have x 0, so the shading changes only from top to bottom and every
        // column of the body is alike. Pressed caps get a flatter ramp: 0.05 brighter at the top
        // and no darkening at the bottom.
        juce::ColourGradient fill (base.brighter (isPressedFrame (frame) ? 0.05f : 0.35f), 0.0f, face.getY(),
                                   base.darker (isPressedFrame (frame) ? 0.0f : 0.3f), 0.0f, face.getBottom(), false);
        g.setGradientFill (fill);
        g.fillRoundedRectangle (face, 2.0f);

        if (isPressedFrame (frame))
        {
            // Pushed in: a shadow along the top inside edge.
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            // A 1.5-pixel band along the top of the face, kept two pixels in from each side.
            g.fillRect (face.withHeight (1.5f).reduced (2.0f, 0.0f));
        }
        else
        {
            // Unpressed caps get a one-pixel highlight along the top edge instead, stronger under
            // the mouse (0.28 against 0.16).
            g.setColour (juce::Colours::white.withAlpha (isHoverFrame (frame) ? 0.28f : 0.16f));
            g.fillRect (face.withHeight (1.0f).reduced (2.0f, 0.0f));
        }
    }
}

// Layers are painted back to front: the optional halo, then a dark ring one pixel wider than the
// glass, then the glass gradient, and the reflection last.
void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit, float haloReach)
{
    const auto glass = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    if (lit)
    {
        // The radial gradient fades from 55% alpha at the centre to clear at radius + haloReach,
        // and the filled ellipse has that same radius, so the glow ends where the gradient does.
        // With radius 3.5 and reach 4 it spans 7.5 pixels from the centre.
        juce::ColourGradient halo (colour.withAlpha (0.55f), centre, colour.withAlpha (0.0f),
                                   centre.translated (radius + haloReach, 0.0f), true);
        g.setGradientFill (halo);
        g.fillEllipse (glass.expanded (haloReach));
    }

    g.setColour (juce::Colour (0xff050303));
    g.fillEllipse (glass.expanded (1.0f));

    // Lit glass runs from the colour mixed 70% toward white at the highlight to the pure colour at
    // the rim. Unlit glass is the colour darkened by 2.2, with the rim darkened further and
    // desaturated.
    const auto inner = lit ? colour.interpolatedWith (juce::Colours::white, 0.7f) : colour.darker (2.2f);
    const auto outer = lit ? colour : colour.darker (3.5f).withMultipliedSaturation (0.6f);
    juce::ColourGradient fill (inner, centre.translated (-radius * 0.3f, -radius * 0.35f), outer,
                               centre.translated (radius, radius), true);
    g.setGradientFill (fill);
    g.fillEllipse (glass);

    // A small reflection on the glass.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.7f : 0.3f));
    g.fillEllipse (juce::Rectangle<float> (radius * 0.8f, radius * 0.55f)
                       .withCentre (centre.translated (-radius * 0.3f, -radius * 0.45f)));
}

// The image is width × 96 pixels, six 16-pixel frames stacked top to bottom. The loop index
// doubles as the ButtonFrame value that picks the plate, the lamp state and the text colour.
juce::Image drawLabelledButton (const Fonts& fonts, const LabelledButton& button)
{
    auto image = transparentImage (button.width, buttonFrameHeight * 6);
    juce::Graphics g (image);

    for (int frame = 0; frame < 6; ++frame)
    {
        // Saving the state around the clip keeps each frame's drawing out of its neighbours and
        // restores the full clip for the next frame.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * buttonFrameHeight, button.width, buttonFrameHeight);
        const auto area = juce::Rectangle<float> (0.0f, (float) (frame * buttonFrameHeight),
                                                  (float) button.width, (float) buttonFrameHeight);
        drawKeyCap (g, area, frame);

        // The lamp centre sits 8.5 pixels from the left with radius 3.5 and halo 4, so the glow
        // reaches x = 16, just past where the label starts at 15.
        if (frame != normalOff || button.lampInNormalOff)
            drawLamp (g, { area.getX() + 8.5f, area.getCentreY() }, 3.5f, button.lampColour, button.lampLit[(size_t) frame], 4.0f);

        // Text is white in normal on and hover on, the lamp colour brightened in pressed on, and
        // the dim legend colour in all three off frames.
        const auto textColour = isOnFrame (frame) ? (isPressedFrame (frame) ? button.lampColour.brighter (0.4f) : juce::Colours::white)
                                                  : Palette::legendDim;
        g.setColour (textColour);
        g.setFont (fonts.bold (labelFontHeight));
        // The label runs from labelLeft to four pixels before the right edge, and pressed frames
        // shift it half a pixel down.
        g.drawText (button.label, area.withTrimmedLeft (labelLeft).withTrimmedRight (4.0f).translated (0.0f, isPressedFrame (frame) ? 0.5f : 0.0f),
                    juce::Justification::centredLeft, false);
    }

    return image;
}

bool labelFits (const Fonts& fonts, const LabelledButton& button)
{
    constexpr int rightEdge = 3, margin = 2;
    // For a visibleWidth of 64 this leaves 64 - 3 - 2 = 59 pixels, so the label itself may be at
    // most 59 - 15 = 44 pixels wide in the bold 10-pixel font.
    return labelLeft + fonts.bold (labelFontHeight).getStringWidthFloat (button.label) <= (float) (button.visibleWidth - rightEdge - margin);
}

// Uses the same 16-pixel frame layout and key cap as the labelled buttons, but with no lamp and a
// fixed word centred on the cap.
juce::Image drawStretchButton (const Fonts& fonts)
{
    constexpr int width = 115;
    auto image = transparentImage (width, buttonFrameHeight * 6);
    juce::Graphics g (image);

    for (int frame = 0; frame < 6; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * buttonFrameHeight, width, buttonFrameHeight);
        const auto area = juce::Rectangle<float> (0.0f, (float) (frame * buttonFrameHeight), (float) width, (float) buttonFrameHeight);
        drawKeyCap (g, area, frame);

        // Only normal on and hover on get the arrows and the glow. Pressed on shows the plain word
        // in a brightened red.
        const auto on = frame == normalOn || frame == hoverOn;
        const auto font = fonts.bold (10.0f).withExtraKerningFactor (0.12f);

        if (on)
        {
            // Green arrows pointing outwards on both sides, the word glowing red.
            g.setColour (Palette::lampGreen);
            const auto cy = area.getCentreY();
            // Each arrow has its tip 9 pixels from an end and its base 16 pixels in. For width 115
            // the right arrow has its tip at 106 and its base at 99, so both arrows point
            // outwards.
            for (auto [tip, back] : { std::pair<float, float> { 9.0f, 16.0f }, std::pair<float, float> { width - 9.0f, width - 16.0f } })
            {
                juce::Path arrow;
                arrow.addTriangle (tip, cy, back, cy - 4.0f, back, cy + 4.0f);
                g.fillPath (arrow);
            }

            // A neon glow: the red spread around the word, a pale hot core.
            g.setFont (font);
            // The word is drawn at eight points on a circle, first 2 pixels out at alpha 0.16 and
            // then 1 pixel out at alpha 0.4, so the halo is strongest next to the letters. The
            // pale core drawn afterwards sits on top.
            for (auto [spread, alpha] : { std::pair<float, float> { 2.0f, 0.16f }, std::pair<float, float> { 1.0f, 0.4f } })
            {
                g.setColour (Palette::lampRed.withAlpha (alpha));
                for (int direction = 0; direction < 8; ++direction)
                {
                    const auto angle = juce::MathConstants<float>::twoPi * (float) direction / 8.0f;
                    g.drawText ("STRETCH", area.translated (spread * std::cos (angle), spread * std::sin (angle)), juce::Justification::centred, false);
                }
            }
            g.setColour (juce::Colour (0xffffc4b6));
            g.drawText ("STRETCH", area, juce::Justification::centred, false);
        }
        else
        {
            g.setColour (frame == pressedOn ? Palette::lampRed.brighter (0.3f) : Palette::legendDim);
            g.setFont (font);
            g.drawText ("STRETCH", area.translated (0.0f, isPressedFrame (frame) ? 0.5f : 0.0f), juce::Justification::centred, false);
        }
    }

    return image;
}

// Six 40 × 40 frames in ButtonFrame order, so the odd frames show the switch on.
juce::Image drawPowerSwitch()
{
    constexpr int size = 40;
    auto image = transparentImage (size, size * 6);
    juce::Graphics g (image);

    for (int frame = 0; frame < 6; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * size, size, size);
        const auto top = (float) (frame * size);
        const auto on = isOnFrame (frame);
        const juce::Point<float> pivot { 20.0f, top + 14.5f };

        // Mounting nut: a hexagon-ish metal ring, lighter under the mouse, darker when pressed.
        const auto ringTone = isHoverFrame (frame) ? 0.25f : isPressedFrame (frame) ? -0.35f : 0.0f;
        // A positive ringTone brightens the ring and a negative one darkens it by its magnitude,
        // so hover frames brighten by 0.25 and pressed frames darken by 0.35.
        const auto light = ringTone >= 0 ? Palette::metalLight.brighter (ringTone) : Palette::metalLight.darker (-ringTone);
        const auto dark = ringTone >= 0 ? Palette::metalDark.brighter (ringTone) : Palette::metalDark.darker (-ringTone);

        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (juce::Rectangle<float> (22.0f, 22.0f).withCentre (pivot.translated (0.8f, 1.5f)));

        juce::ColourGradient nut (light, pivot.translated (-6.0f, -7.0f), dark, pivot.translated (7.0f, 8.0f), false);
        g.setGradientFill (nut);
        g.fillEllipse (juce::Rectangle<float> (21.0f, 21.0f).withCentre (pivot));
        g.setColour (juce::Colour (0xff2a2624));
        g.fillEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre (pivot));

        // The lever: up for on, down for off, half-way while pressed.
        const auto tipY = isPressedFrame (frame) ? (on ? -5.0f : 5.0f) : (on ? -10.0f : 9.0f);
        // With the pivot at 14.5 in the frame, normal on puts the tip at 4.5 and pressed off puts
        // it at 19.5.
        const auto tip = pivot.translated (0.0f, tipY);
        juce::Path lever;
        lever.startNewSubPath (pivot);
        lever.lineTo (tip);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        // The shadow strokes the same path one pixel right and down, and one pixel wider than the
        // shaft, so it shows along the shaft's edge.
        g.strokePath (lever, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::translation (1.0f, 1.0f));
        juce::ColourGradient shaft (Palette::metalLight, pivot.translated (-2.0f, 0.0f), Palette::metalDark, pivot.translated (3.0f, 0.0f), false);
        g.setGradientFill (shaft);
        g.strokePath (lever, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        juce::ColourGradient knobFill (juce::Colours::white, tip.translated (-1.5f, -1.5f), Palette::metalDark, tip.translated (3.0f, 3.0f), true);
        g.setGradientFill (knobFill);
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (tip));

        // The red lamp below, lit while the plug-in is on.
        drawLamp (g, { 20.0f, top + 34.0f }, 3.0f, Palette::lampRed, on && ! isPressedFrame (frame), 2.5f);
    }

    return image;
}

// Eight 10 × 10 frames stacked into a 10 × 80 image.
juce::Image drawIndicatorLamp (juce::Colour colour)
{
    constexpr int size = 10;
    auto image = transparentImage (size, size * 8);
    juce::Graphics g (image);

    // Only frame 2 is lit: the window keeps its lamps disabled and shows frame 2 for a lamp that is off.
    for (int frame = 0; frame < 8; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * size, size, size);
        // Radius 3.4 plus a halo of 1.5 reaches 4.9 from the centre at 5, so even the lit frame
        // stays inside its 10-pixel square.
        drawLamp (g, { 5.0f, (float) (frame * size) + 5.0f }, 3.4f, colour, frame == 2, 1.5f);
    }

    return image;
}
}
