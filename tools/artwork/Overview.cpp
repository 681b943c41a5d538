// Pictures for the documentation: every strip's frames side by side, and the whole panel.
#include "Overview.h"
#include "ArtworkLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include "FilmStripButton.h"
#include "FilmStripKnob.h"
#include "FilmStripSlider.h"
#include "ZULPLookAndFeal.h"

#include <memory>

namespace Artwork
{
namespace
{
    // A linear search by file name. With no match it returns a reference to a static null image,
    // so the returned reference stays valid.
    const juce::Image& imageNamed (const std::vector<Strip>& strips, const juce::String& fileName)
    {
        for (auto& strip : strips)
            if (strip.fileName == fileName)
                return strip.image;

        static const juce::Image none;
        return none;
    }

    // The frames a row of the overview shows: all of a short strip, a spread of a 199-frame strip.
    juce::Array<int> framesToShow (int frameCount)
    {
        juce::Array<int> frames;
        // Strips of eight or fewer frames show every frame. Longer strips show frames 33 apart
        // from 0 to 165, plus the last two, 197 and 198.
        if (frameCount <= 8)
            for (int i = 0; i < frameCount; ++i)
                frames.add (i);
        else
            frames.addArray ({ 0, 33, 66, 99, 132, 165, 197, 198 });
        return frames;
    }

    juce::String frameCaption (int frameCount, int frame)
    {
        // The names follow ButtonFrame's order. The 8-frame lamp strips fall through to plain
        // frame numbers.
        static const char* buttonFrames[] = { "off", "on", "pressed off", "pressed on", "hover off", "hover on" };
        if (frameCount == 6)
            return buttonFrames[frame];
        return juce::String (frame);
    }
}

juce::Image drawStripOverview (const Fonts& fonts, const std::vector<Strip>& strips)
{
    // scale enlarges every multi-frame strip twofold. nameWidth is the column left of the frames
    // that holds the name and the size line.
    constexpr int scale = 2, margin = 16, gap = 10, captionHeight = 14, nameWidth = 300;

    // Height of every row but the background, which is shown at its own size on top.
    int height = margin;
    int width = 0;
    for (auto& strip : strips)
    {
        const auto frameWidth = strip.image.getWidth();
        const auto frameHeight = strip.image.getHeight() / strip.frameCount;
        // Single-frame images, here the background, are drawn at their own size.
        const auto s = strip.frameCount == 1 ? 1 : scale;
        // Each row is a name line, the scaled frame, a gap and a line of frame captions. The
        // drawing loop advances y by exactly these amounts.
        height += captionHeight + frameHeight * s + gap + captionHeight;
        // A 6-frame, 85-pixel button shows each frame at 170 + 10 = 180 pixels, so its row needs
        // 300 + 6 × 180 = 1380.
        width = juce::jmax (width, nameWidth + framesToShow (strip.frameCount).size() * (frameWidth * s + gap));
    }

    // The width gets a margin on both sides. The height adds only the bottom margin, because the
    // total already started from the top one.
    auto overview = juce::Image (juce::Image::ARGB, width + 2 * margin, height + margin, true, juce::SoftwareImageType());
    juce::Graphics g (overview);
    g.fillAll (juce::Colour (0xff303336));

    int y = margin;
    for (auto& strip : strips)
    {
        const auto frameWidth = strip.image.getWidth();
        const auto frameHeight = strip.image.getHeight() / strip.frameCount;
        const auto s = strip.frameCount == 1 ? 1 : scale;

        g.setColour (juce::Colours::white);
        g.setFont (fonts.bold (12.0f));
        // The name box is wider than the name column so long file names are not cut. The size line
        // below stays within the column.
        g.drawText (strip.fileName, margin, y, nameWidth + 400, captionHeight, juce::Justification::centredLeft, false);
        g.setFont (fonts.plain (10.0f));
        g.setColour (juce::Colour (0xffb8bcc0));
        g.drawText (juce::String (strip.image.getWidth()) + " x " + juce::String (strip.image.getHeight()) + ", "
                        + juce::String (strip.frameCount) + (strip.frameCount == 1 ? " frame" : " frames"),
                    margin, y + captionHeight + 2, nameWidth - 10, captionHeight, juce::Justification::centredLeft, false);
        y += captionHeight;

        // Single-frame strips start at the left margin; the others start after the name column.
        auto x = strip.frameCount == 1 ? margin : margin + nameWidth;
        for (auto frame : framesToShow (strip.frameCount))
        {
            // A checkerboard behind each frame shows where it is transparent.
            const auto cell = juce::Rectangle<int> (x, y, frameWidth * s, frameHeight * s);
            g.setColour (juce::Colour (0xff5a5e62));
            g.fillRect (cell);
            g.setColour (juce::Colour (0xff6a6e72));
            // Each 6-pixel square sits in every other 6-pixel column, and odd rows are shifted by
            // 6. For cy = 6, (6 / 6) % 2 × 6 = 6, so that row starts at cx = 6. getIntersection
            // trims the squares at the cell's edge.
            for (int cy = 0; cy < cell.getHeight(); cy += 6)
                for (int cx = (cy / 6) % 2 * 6; cx < cell.getWidth(); cx += 12)
                    g.fillRect (juce::Rectangle<int> (cell.getX() + cx, cell.getY() + cy, 6, 6).getIntersection (cell));

            // Low resampling quality keeps the enlarged pixels as sharp blocks instead of blurring
            // them.
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            // The source rectangle picks one frame out of the vertical strip, starting at row
            // frame × frameHeight.
            g.drawImage (strip.image, cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(),
                         0, frame * frameHeight, frameWidth, frameHeight, false);

            if (strip.frameCount > 1)
            {
                g.setColour (juce::Colour (0xffb8bcc0));
                g.setFont (fonts.plain (10.0f));
                g.drawText (frameCaption (strip.frameCount, frame), cell.getX(), cell.getBottom() + 1, cell.getWidth(), captionHeight,
                            juce::Justification::centred, false);
            }
            x += cell.getWidth() + gap;
        }

        // Adds the frame height, the gap and the caption line; the name line was already added
        // above.
        y += frameHeight * s + gap + captionHeight;
    }

    return overview;
}

// Builds the plug-in's own controls on a component that is never shown, takes one snapshot of it,
// then detaches the look-and-feel from the combo boxes before returning.
juce::Image drawPanelPreview (const std::vector<Strip>& strips)
{
    using namespace Layout;

    // The background plus every control at its place in the window, in a typical state.
    struct Panel : juce::Component
    {
        juce::Image background;
        void paint (juce::Graphics& g) override { g.drawImageAt (background, 0, 0); }
    } panel;

    panel.background = imageNamed (strips, "ZULP Interface 106d.png");
    panel.setSize (windowWidth, windowHeight);

    ZULPLookAndFeal lookAndFeel;
    std::vector<std::unique_ptr<juce::Component>> controls;

    // The controls vector owns each control, while panel only holds it as a child.
    const auto addButton = [&] (const juce::String& fileName, int frames, juce::Rectangle<int> bounds, bool on, bool enabled = true)
    {
        auto button = std::make_unique<FilmStripButton>();
        button->setFilmStripImage (imageNamed (strips, fileName), frames);
        button->setToggleState (on, juce::dontSendNotification);
        button->setEnabled (enabled);
        button->setBounds (bounds);
        panel.addAndMakeVisible (*button);
        controls.push_back (std::move (button));
    };

    // Only the combo boxes take the look-and-feel. Item IDs start at 1, so ID n shows the name of
    // note n - 1.
    const auto addBox = [&] (juce::Rectangle<int> bounds, const juce::StringArray& items, int selectedId)
    {
        auto box = std::make_unique<juce::ComboBox>();
        box->setLookAndFeel (&lookAndFeel);
        box->addItemList (items, 1);
        box->setSelectedId (selectedId, juce::dontSendNotification);
        box->setBounds (bounds);
        panel.addAndMakeVisible (*box);
        controls.push_back (std::move (box));
    };

    // 128 names for MIDI notes 0 to 127, using sharps and octave numbers, with middle C in octave
    // 3.
    juce::StringArray noteNames;
    for (int note = 0; note < 128; ++note)
        noteNames.add (juce::MidiMessage::getMidiNoteName (note, true, true, 3));

    for (int channel = 1; channel <= 16; ++channel)
    {
        // Channels 1 to 4 and 10 are switched on in the preview.
        addButton ("MIDI_" + juce::String (channel) + ".png", 6, channelButton (channel), channel <= 4 || channel == 10);
        // Channel 2 shows IDs 37 and 85, the names of notes 36 and 84. Channels other than 2 and 3
        // show the full range, IDs 1 and 128 (notes 0 and 127).
        addBox (lowKeyBox (channel), noteNames, channel == 2 ? 37 : channel == 3 ? 26 : 1);
        addBox (highKeyBox (channel), noteNames, channel == 2 ? 85 : channel == 3 ? 107 : 128);
    }

    addButton ("small_vertical_switch_40x40.png", 6, powerSwitch, true);
    addButton ("MIDI_Bypass.png", 6, bypassButton, false);
    addButton ("Mode_KS.png", 6, modeKsButton, false);
    addButton ("Reset_KS.png", 6, resetKsButton, true);
    addButton ("Auto_KS.png", 6, autoKsButton, false);
    addButton ("Orchestra_pop_button_10.png", 6, popButton, false);
    addButton ("Auto_button_green.png", 6, autoModeButton, true);
    addButton ("Melodic_button_blue.png", 6, melodicButton, true);
    addButton ("Harmonic_button_yellow.png", 6, harmonicButton, false);
    addButton ("stretch_button_tonivar_12.png", 6, stretchButton, true);
    // Both lamps are added disabled, as the window keeps them, with the green one off and the red
    // one on.
    addButton ("Green_Lamp_13x13_indicator_lamp_8_small.png", 8, greenLamp, false, false);
    addButton ("Red_Lamp_13x13_indicator_lamp_8_small.png", 8, redLamp, true, false);

    addBox (transmitterBox, noteNames, 128);
    addBox (modeKsBox, noteNames, 91);
    addBox (resetKsBox, noteNames, 93);
    addBox (autoKsBox, noteNames, 95);
    // ID 2 selects the item "1".
    addBox (stretchBox, { "0", "1", "2", "3", "4", "5" }, 2);

    // Range and value only decide which frame each strip shows. The knob's 0.2 in 0.1 to 1 lies a
    // ninth of the way along its travel.
    const auto addSlider = [&] (std::unique_ptr<juce::Slider> slider, juce::Rectangle<int> bounds, double minimum, double maximum, double value)
    {
        slider->setRange (minimum, maximum, 0.0);
        slider->setValue (value, juce::dontSendNotification);
        slider->setBounds (bounds);
        panel.addAndMakeVisible (*slider);
        controls.push_back (std::move (slider));
    };

    // 199 frames, the same count as positionFrames used to draw the strip.
    auto knob = std::make_unique<FilmStripKnob> ("knob", imageNamed (strips, "kolvan_knob_45x45.png"), 199, false);
    knob->setSliderStyle (juce::Slider::Rotary);
    addSlider (std::move (knob), resetKnob, 0.1, 1.0, 0.2);
    auto autoSpeed = std::make_unique<FilmStripSlider> ("Tesk_Slider", imageNamed (strips, "Slider 32x77 pix Volume for ZULP thin.png"), 199, false);
    autoSpeed->setSliderStyle (juce::Slider::LinearVertical);
    addSlider (std::move (autoSpeed), autoSpeedFader, 100.0, 200.0, 150.0);
    auto emotion = std::make_unique<FilmStripSlider> ("Tesk_Emotional_Slider", imageNamed (strips, "Slider_Vertical_75x77_Volume6_ZULP.png"), 199, false);
    emotion->setSliderStyle (juce::Slider::LinearVertical);
    addSlider (std::move (emotion), emotionFader, 1000.0, 20000.0, 2000.0);

    // A snapshot at scale 1 that includes the children, so the picture is 744 × 240.
    auto picture = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);

    for (auto& control : controls)
        if (auto* box = dynamic_cast<juce::ComboBox*> (control.get()))
            box->setLookAndFeel (nullptr);

    return picture;
}
}
