// The 32 images of the window, in the order they are embedded.
#include "ArtworkSet.h"
#include "ButtonArt.h"
#include "ControlArt.h"
#include "PanelArt.h"

namespace Artwork
{
namespace
{
    // Every channel button has an 85-pixel frame shown 64 pixels wide, with a green lamp lit in
    // the on frames. Only the label differs; channel 7 gives "MIDI 7".
    LabelledButton channelButton (int channel)
    {
        return { "MIDI " + juce::String (channel), 85, 64, Palette::lampGreen, litWhenOn };
    }
}

// Strips are pushed in a fixed sequence, and the vector's order is the order the files are written
// and shown in the overview. Label problems are collected rather than stopping the loop, so one
// run reports every label that does not fit.
std::vector<Strip> drawAllStrips (const Fonts& fonts, juce::StringArray& problems)
{
    std::vector<Strip> strips;
    // The label is checked against the visible width, then the strip is added whether it fits or
    // not. The caller decides whether the collected problems abort the run.
    const auto button = [&] (const juce::String& fileName, const LabelledButton& b)
    {
        if (! labelFits (fonts, b))
            problems.add (fileName + ": the label " + b.label.quoted() + " does not fit into " + juce::String (b.visibleWidth) + " pixels");
        strips.push_back ({ fileName, 6, drawLabelledButton (fonts, b) });
    };

    // Sixteen strips named MIDI_1.png to MIDI_16.png, the same names the panel preview looks up
    // per channel.
    for (int channel = 1; channel <= 16; ++channel)
        button ("MIDI_" + juce::String (channel) + ".png", channelButton (channel));

    // Bypass is shown at its full 95-pixel width, and its normal off frame carries no lamp.
    button ("MIDI_Bypass.png", { "MIDI BYPASS", 95, 95, Palette::lampOrange, litWhenOn, false });
    button ("Mode_KS.png", { "MODE KS", 85, 71, Palette::lampOrange, litWhenOn });
    // ORCH lights its yellow lamp in the off frames (normal off and hover off) instead of the on
    // frames.
    button ("Orchestra_pop_button_10.png", { "ORCH", 85, 76, Palette::lampYellow, litWhenOff });
    strips.push_back ({ "kolvan_knob_45x45.png", positionFrames, drawResetKnob() });
    strips.push_back ({ "Red_Lamp_13x13_indicator_lamp_8_small.png", 8, drawIndicatorLamp (Palette::lampRed) });
    button ("Reset_KS.png", { "RESET KS", 85, 74, Palette::lampOrange, litWhenOn });
    strips.push_back ({ "Slider 32x77 pix Volume for ZULP thin.png", positionFrames, drawThinFader() });
    strips.push_back ({ "Slider_Vertical_75x77_Volume6_ZULP.png", positionFrames, drawWideFader() });
    strips.push_back ({ "small_vertical_switch_40x40.png", 6, drawPowerSwitch() });
    strips.push_back ({ "stretch_button_tonivar_12.png", 6, drawStretchButton (fonts) });
    // The background is a single frame.
    strips.push_back ({ "ZULP Interface 106d.png", 1, drawPanel (fonts) });
    button ("Auto_button_green.png", { "AUTO", 85, 76, Palette::lampGreen, litWhenOn });
    button ("Auto_KS.png", { "AUTO KS", 85, 71, Palette::lampOrange, litWhenOn });
    strips.push_back ({ "Green_Lamp_13x13_indicator_lamp_8_small.png", 8, drawIndicatorLamp (Palette::lampGreen) });
    button ("Harmonic_button_yellow.png", { "HARMONIC", 85, 76, Palette::lampOrange, litWhenOn });
    button ("Melodic_button_blue.png", { "MELODIC", 85, 76, Palette::lampCyan, litWhenOn });

    return strips;
}
}
