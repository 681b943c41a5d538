// The window background: the red brushed panel with its title and every legend, leaving room where
// the window places its controls and giving every combo box a dark field to show its white text on.
#include "PanelArt.h"
#include "ArtworkLayout.h"
#include "ControlArt.h"

#include <cmath>

namespace Artwork
{
namespace
{
    using namespace Layout;

    // Paints in layers, each over the last: a vertical gradient base, one faint full-width line
    // per pixel row, 2600 shorter strokes, a sheen, shading at both ends and a one-pixel bevel.
    // The gradient runs from y 0 to the area's height, so it fits an area that starts at the top,
    // as drawPanel passes it.
    void brushedPanel (juce::Graphics& g, juce::Rectangle<int> area)
    {
        juce::ColourGradient base (Palette::panelTop, 0.0f, 0.0f, Palette::panelBottom, 0.0f, (float) area.getHeight(), false);
        g.setGradientFill (base);
        g.fillRect (area);

        // Horizontal brush strokes of varying length and tone, from a fixed seed so the panel never changes.
        juce::Random random (0x70e1a7);
        // Every pixel row gets one full-width line, white or black, at an alpha between 0.015 and
        // 0.045. This gives the grain under the strokes. Because the seed is fixed, adding,
        // removing or reordering any random call here or below reshuffles the whole pattern.
        for (int y = 0; y < area.getHeight(); ++y)
        {
            g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.015f + 0.03f * random.nextFloat()));
            g.fillRect (0, y, area.getWidth(), 1);
        }
        for (int stroke = 0; stroke < 2600; ++stroke)
        {
            const auto y = random.nextInt (area.getHeight());
            // Strokes may start up to 120 pixels left of the panel so that some enter from the
            // left edge. Lengths run from 20 to 239, so a stroke starting at -120 reaches at most
            // x 119.
            const auto x = random.nextInt (area.getWidth() + 120) - 120;
            const auto length = 20 + random.nextInt (220);
            g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.02f + 0.05f * random.nextFloat()));
            g.fillRect (x, y, length, 1);
        }

        // A soft sheen across the upper half.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.10f), 0.0f, 0.0f, juce::Colours::transparentWhite, 0.0f, 120.0f, false);
        g.setGradientFill (sheen);
        // The sheen fades to fully transparent at y 120, and the fill stops at that height.
        g.fillRect (area.withHeight (120));

        // Darker towards the ends of the plate.
        for (auto [from, to] : { std::pair<float, float> { 0.0f, 90.0f }, std::pair<float, float> { (float) area.getWidth(), (float) area.getWidth() - 90.0f } })
        {
            // Runs twice: once from the left edge, fading out at x 90, and once from the right
            // edge back to width minus 90. Each fill covers the whole area, but the gradient is
            // transparent beyond its end point, so the middle of the plate is left untouched.
            juce::ColourGradient shade (juce::Colours::black.withAlpha (0.22f), from, 0.0f, juce::Colours::transparentBlack, to, 0.0f, false);
            g.setGradientFill (shade);
            g.fillRect (area);
        }

        // Bevelled edge of the front plate.
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        // Light on the top and left edges and dark on the bottom and right, so the plate looks lit
        // from the upper left.
        g.fillRect (area.withHeight (1));
        g.fillRect (area.withWidth (1));
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (area.withTop (area.getBottom() - 1));
        g.fillRect (area.withLeft (area.getRight() - 1));
    }

    // Draws a 9-pixel head in three layers: a shadow shifted down and right and grown by half a
    // pixel, a metal gradient from top left to bottom right, then a 7 by 1.2 slot turned 0.6
    // radians about the centre so it lies slanted.
    void screw (juce::Graphics& g, juce::Point<float> centre)
    {
        const auto head = juce::Rectangle<float> (9.0f, 9.0f).withCentre (centre);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (head.translated (0.6f, 1.0f).expanded (0.5f));
        juce::ColourGradient metal (Palette::metalLight, head.getTopLeft(), Palette::metalDark, head.getBottomRight(), false);
        g.setGradientFill (metal);
        g.fillEllipse (head);
        juce::Path slot;
        slot.addRectangle (centre.x - 3.5f, centre.y - 0.6f, 7.0f, 1.2f);
        g.setColour (juce::Colour (0xff3a3634));
        g.fillPath (slot, juce::AffineTransform::rotation (0.6f, centre.x, centre.y));
    }

    // A dark recessed field for a combo box's text.
    void recessedField (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // A light rim one pixel lower and a dark one half a pixel higher sit behind the field,
        // which is inset half a pixel. The field's top edge then reads as shadowed and its bottom
        // edge as catching light, so it looks sunk into the plate.
        g.setColour (juce::Colours::white.withAlpha (0.22f));
        g.fillRoundedRectangle (area.translated (0.0f, 1.0f), 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRoundedRectangle (area.translated (0.0f, -0.5f), 3.0f);
        juce::ColourGradient fill (Palette::field, 0.0f, area.getY(), Palette::field.brighter (0.15f), 0.0f, area.getBottom(), false);
        g.setGradientFill (fill);
        g.fillRoundedRectangle (area.reduced (0.5f), 2.5f);
    }

    void caption (juce::Graphics& g, const Fonts& fonts, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification = juce::Justification::centred, float height = 9.5f,
                  juce::Colour colour = Palette::legend)
    {
        // Every caption shares the bold face with slightly widened letter spacing. By default it
        // is centred, 9.5 high and in the legend colour.
        engrave (g, text, area, fonts.bold (height).withExtraKerningFactor (0.08f), colour, justification);
    }

    void title (juce::Graphics& g, const Fonts& fonts)
    {
        const auto area = juce::Rectangle<float> (16.0f, 6.0f, 400.0f, 34.0f);
        engrave (g, "Belmara Tonivar", area, fonts.title (27.0f), Palette::legend, juce::Justification::centredLeft);
        caption (g, fonts, "MIDI INTONATION PROCESSOR", { 18.0f, 37.0f, 300.0f, 11.0f }, juce::Justification::centredLeft, 9.0f, Palette::gold);

        // A gold double pinstripe running on from the lettering to the right edge.
        const auto start = area.getX() + fonts.title (27.0f).getStringWidthFloat ("Belmara Tonivar") + 14.0f;
        // The pinstripes start 14 pixels past the measured width of the title at size 27, so
        // changing the title's text or size moves them with it. Each stripe runs to x 724, with
        // its shadow drawn one pixel lower first.
        for (auto y : { 21.5f, 25.5f })
        {
            g.setColour (Palette::engravingShade);
            g.fillRect (juce::Rectangle<float> (start, y + 1.0f, 724.0f - start, 1.0f));
            g.setColour (Palette::gold.withAlpha (0.75f));
            g.fillRect (juce::Rectangle<float> (start, y, 724.0f - start, 1.0f));
        }
    }

    void channelGrid (juce::Graphics& g, const Fonts& fonts)
    {
        caption (g, fonts, "MIDI CHANNELS", { 184.0f, 42.0f, 140.0f, 12.0f }, juce::Justification::centredLeft);
        caption (g, fonts, "KEY RANGE  LOW - HIGH", { 318.0f, 42.0f, 140.0f, 12.0f }, juce::Justification::centredRight, 9.0f, Palette::gold);
        engravedLine (g, { 184.0f, 54.5f, 458.0f, 54.5f });

        for (int channel = 1; channel <= 16; ++channel)
        {
            // One dark field per channel holds both key numbers. It spans from one pixel left of
            // the low box to three pixels short of the high box's right edge, at a fixed height of
            // 17.
            const auto low = lowKeyBox (channel).toFloat();
            const auto high = highKeyBox (channel).toFloat();
            recessedField (g, juce::Rectangle<float> (low.getX() - 1.0f, low.getY() + 1.0f, high.getRight() - 3.0f - low.getX(), 17.0f));

            // The dash between the low and the high key.
            g.setColour (Palette::legendDim.withAlpha (0.8f));
            // The dash sits 28 pixels into the low box and 9.5 down, between the two numbers.
            g.fillRect (juce::Rectangle<float> (low.getX() + 28.0f, low.getY() + 9.5f, 4.0f, 1.2f));
        }
    }

    void powerLegend (juce::Graphics& g, const Fonts& fonts)
    {
        caption (g, fonts, "POWER", { 4.0f, 74.0f, 70.0f, 12.0f }, juce::Justification::centredLeft);
        engravedLine (g, { 4.0f, 86.5f, 170.0f, 86.5f });
        caption (g, fonts, "ON", { 45.0f, 95.0f, 30.0f, 11.0f }, juce::Justification::centredLeft);
        caption (g, fonts, "OFF", { 45.0f, 121.0f, 30.0f, 11.0f }, juce::Justification::centredLeft);
        engravedLine (g, { 4.0f, 140.5f, 170.0f, 140.5f });
    }

    // A tuning fork sounding, engraved in the free corner under the power switch.
    void emblem (juce::Graphics& g, juce::Point<float> centre)
    {
        // The prongs form one open path: down the left prong from 20 above the centre, round the U
        // whose bottom is 7 below, and up the right prong. The handle is a second subpath from the
        // bottom of the U to 20 below the centre.
        juce::Path fork;
        fork.startNewSubPath (centre.x - 5.0f, centre.y - 20.0f);
        fork.lineTo (centre.x - 5.0f, centre.y + 1.0f);
        fork.quadraticTo (centre.x - 5.0f, centre.y + 7.0f, centre.x, centre.y + 7.0f);
        fork.quadraticTo (centre.x + 5.0f, centre.y + 7.0f, centre.x + 5.0f, centre.y + 1.0f);
        fork.lineTo (centre.x + 5.0f, centre.y - 20.0f);
        fork.startNewSubPath (centre.x, centre.y + 7.0f);
        fork.lineTo (centre.x, centre.y + 20.0f);

        // Three pairs of arcs, of radius 13, 18 and 23, are centred 10 above the fork's centre.
        // JUCE counts angles clockwise from twelve o'clock, so 60 to 120 degrees is the arc around
        // three o'clock and -60 to -120 the one around nine.
        for (int ring = 1; ring <= 3; ++ring)
        {
            const auto r = 8.0f + 5.0f * (float) ring;
            for (auto side : { -1.0f, 1.0f })
                fork.addCentredArc (centre.x, centre.y - 10.0f, r, r, 0.0f,
                                    juce::degreesToRadians (side * 60.0f), juce::degreesToRadians (side * 120.0f), true);
        }

        // As with the other engravings, a dark copy one pixel lower is stroked first, then the
        // gold line over it.
        const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (Palette::engravingShade);
        g.strokePath (fork, stroke, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (Palette::gold.withAlpha (0.85f));
        g.strokePath (fork, stroke);
    }

    void resetKnobLegends (juce::Graphics& g, const Fonts& fonts)
    {
        const auto centre = resetKnob.toFloat().getCentre();
        const auto font = fonts.bold (9.0f);
        constexpr float firstAngle = knobFirstAngle, sweep = knobSweep;

        // The scale: an engraved arc with a tick at every tenth of a second.
        juce::Path arc;
        // The scale uses the same first angle and sweep as the knob in Layout, so the arc covers
        // exactly the knob's travel.
        arc.addCentredArc (centre.x, centre.y, 25.0f, 25.0f, 0.0f,
                           juce::degreesToRadians (firstAngle), juce::degreesToRadians (firstAngle + sweep), true);
        g.setColour (Palette::engravingShade);
        g.strokePath (arc, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (Palette::legendDim);
        g.strokePath (arc, juce::PathStrokeType (1.0f));

        for (int step = 0; step < 10; ++step)
        {
            // Ten ticks split the sweep into nine equal steps: step 0 sits at the first angle and
            // step 9 at its end. Those two are drawn thicker.
            const auto angle = juce::degreesToRadians (firstAngle + sweep * (float) step / 9.0f);
            // With angles clockwise from twelve o'clock and y growing downwards, sin gives the x
            // of the direction and minus cos its y.
            const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));

            juce::Path tick;
            tick.startNewSubPath (centre + direction * 25.0f);
            tick.lineTo (centre + direction * 28.0f);
            g.setColour (Palette::legend);
            g.strokePath (tick, juce::PathStrokeType (step == 0 || step == 9 ? 1.6f : 1.1f));

            // Each number sits just outside its tick, its box's nearest edge at the same distance.
            const auto text = juce::String (0.1 * (step + 1), 1);
            const auto width = font.getStringWidthFloat (text), height = 7.0f;
            // Pushing the label's centre out by half its width times |x| and half its height times
            // |y| keeps its nearest edge about 29.5 from the centre at any angle. At three o'clock
            // the direction is (1, 0), so a label 12 wide is centred at 35.5.
            const auto reach = 29.5f + std::abs (direction.x) * width * 0.5f + std::abs (direction.y) * height * 0.5f;
            const auto box = juce::Rectangle<float> (width + 2.0f, 10.0f).withCentre (centre + direction * reach);
            engrave (g, text, box, font, Palette::legend, juce::Justification::centred);
        }

        caption (g, fonts, "RESET  s", juce::Rectangle<float> (70.0f, 12.0f).withCentre (centre.translated (0.0f, 44.0f)));
    }

    void modeLegends (juce::Graphics& g, const Fonts& fonts)
    {
        caption (g, fonts, "MODE", { 547.0f, 63.0f, 60.0f, 12.0f }, juce::Justification::centredLeft);
        engravedLine (g, { 581.0f, 69.5f, 608.0f, 69.5f });
    }

    void faderLegends (juce::Graphics& g, const Fonts& fonts)
    {
        // Both faders get the same layout: end legends at y 76 and 166 and the name at 180.
        const auto autoCentre = (float) autoSpeedFader.getCentreX();
        caption (g, fonts, "SLOW", juce::Rectangle<float> (40.0f, 10.0f).withCentre ({ autoCentre, 76.0f }), juce::Justification::centred, 9.0f, Palette::gold);
        caption (g, fonts, "FAST", juce::Rectangle<float> (40.0f, 10.0f).withCentre ({ autoCentre, 166.0f }), juce::Justification::centred, 9.0f, Palette::gold);
        caption (g, fonts, "AUTO SPEED", juce::Rectangle<float> (70.0f, 12.0f).withCentre ({ autoCentre, 180.0f }));

        // The emotion legends hang 17 pixels from the fader's left edge rather than at its centre,
        // and its name sits 6 further right.
        const auto emotionCentre = (float) emotionFader.getX() + 17.0f;
        caption (g, fonts, "HIGH", juce::Rectangle<float> (40.0f, 10.0f).withCentre ({ emotionCentre, 76.0f }), juce::Justification::centred, 9.0f, Palette::gold);
        caption (g, fonts, "LOW", juce::Rectangle<float> (40.0f, 10.0f).withCentre ({ emotionCentre, 166.0f }), juce::Justification::centred, 9.0f, Palette::gold);
        caption (g, fonts, "EMOTION", juce::Rectangle<float> (60.0f, 12.0f).withCentre ({ emotionCentre + 6.0f, 180.0f }));
    }

    void noteFields (juce::Graphics& g, const Fonts& fonts)
    {
        // These four fields lose 4 pixels on the right and 1 on top; the stretch box loses only
        // the top.
        for (auto box : { transmitterBox, modeKsBox, resetKsBox, autoKsBox })
            recessedField (g, box.toFloat().withTrimmedRight (4.0f).withTrimmedTop (1.0f));

        recessedField (g, stretchBox.toFloat().withTrimmedTop (1.0f));

        caption (g, fonts, "TRANSM. NOTE", { 240.0f, 196.0f, 98.0f, 16.0f }, juce::Justification::centredRight);
    }

    void smallPrint (juce::Graphics& g, const Fonts& fonts)
    {
        // Printed with plain drawText in the dim legend colour, not engraved, right-aligned at the
        // bottom edge.
        g.setFont (fonts.plain (9.0f));
        g.setColour (Palette::legendDim);
        g.drawText ("Belmara Productions  -  VST3 MIDI effect  -  v1.0.0", juce::Rectangle<float> (492.0f, 220.0f, 236.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }
}

juce::Image drawPanel (const Fonts& fonts)
{
    // The image is the size of the window; the brushed panel then covers all of it.
    auto image = transparentImage (windowWidth, windowHeight);
    juce::Graphics g (image);

    // Each step paints over the ones before, so the panel comes first and the screws, legends and
    // fields follow on top of it.
    brushedPanel (g, { 0, 0, windowWidth, windowHeight });
    for (auto corner : { juce::Point<float> (8.0f, 8.0f), juce::Point<float> (736.0f, 8.0f),
                         juce::Point<float> (8.0f, 232.0f), juce::Point<float> (736.0f, 232.0f) })
        screw (g, corner);

    title (g, fonts);
    channelGrid (g, fonts);
    powerLegend (g, fonts);
    emblem (g, { 88.0f, 172.0f });
    caption (g, fonts, "PURE INTONATION", { 8.0f, 196.0f, 160.0f, 11.0f }, juce::Justification::centred, 9.0f, Palette::gold);
    resetKnobLegends (g, fonts);
    modeLegends (g, fonts);
    faderLegends (g, fonts);
    noteFields (g, fonts);
    smallPrint (g, fonts);

    return image;
}
}
