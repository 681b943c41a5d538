// The panel's colours, fonts and the few drawing helpers every strip shares.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Artwork
{
    // Colours named once for the whole panel.
    namespace Palette
    {
        const juce::Colour panelTop       { 0xff9c2320 };
        const juce::Colour panelBottom    { 0xff6c1212 };
        const juce::Colour legend         { 0xfff4e7cf };  // cream engraving
        const juce::Colour legendDim      { 0xffd9b9a0 };
        const juce::Colour gold           { 0xffe6c27a };
        const juce::Colour engravingShade { 0x80300606 };
        const juce::Colour field          { 0xff1b0d0c };  // recessed dark fields that carry white text
        const juce::Colour fieldEdge      { 0xff3a1816 };
        const juce::Colour plate          { 0xff2b2524 };  // button key caps
        const juce::Colour plateHover     { 0xff4a403e };
        const juce::Colour platePressed   { 0xff120e0e };
        const juce::Colour metalLight     { 0xffe9e6e2 };
        const juce::Colour metalDark      { 0xff77726e };

        const juce::Colour lampGreen      { 0xff3dff63 };
        const juce::Colour lampOrange     { 0xffff9a1f };
        const juce::Colour lampYellow     { 0xffffe23a };
        const juce::Colour lampCyan       { 0xff3ee6ff };
        const juce::Colour lampRed        { 0xffff3324 };
    }

    // Fonts loaded from the font files that ship with the build, so every machine draws the same pixels.
    struct Fonts
    {
        juce::Typeface::Ptr sans, sansBold, serifBold;

        juce::Font bold (float height) const   { return juce::Font (sansBold).withHeight (height); }
        juce::Font plain (float height) const  { return juce::Font (sans).withHeight (height); }
        juce::Font title (float height) const  { return juce::Font (serifBold).withHeight (height); }
    };

    // An ARGB image cleared to transparent; every strip is written as 8-bit RGBA.
    inline juce::Image transparentImage (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    }

    // Text with a one-pixel shadow below, as if engraved and filled.
    inline void engrave (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                         const juce::Font& font, juce::Colour colour, juce::Justification justification)
    {
        g.setFont (font);
        g.setColour (Palette::engravingShade);
        g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
        g.setColour (colour);
        g.drawText (text, area, justification, false);
    }

    // A round indicator glass: dark when unlit, glowing in its colour when lit; the glow reaches
    // haloReach beyond the glass.
    void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit, float haloReach);

    // An engraved line: a cream hairline over a shadow.
    inline void engravedLine (juce::Graphics& g, juce::Line<float> line, float alpha = 0.7f)
    {
        g.setColour (Palette::engravingShade);
        g.drawLine (line.getStartX(), line.getStartY() + 1.0f, line.getEndX(), line.getEndY() + 1.0f, 1.0f);
        g.setColour (Palette::legendDim.withAlpha (alpha));
        g.drawLine (line, 1.0f);
    }
}
