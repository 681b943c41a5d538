// The knob and the faders: the frame size of their strips and the frame each value shows.
#include "FilmStripKnob.h"
#include "FilmStripSlider.h"
#include "FilmStripTestImages.h"

#include <gtest/gtest.h>

using namespace FilmStripTestImages;

namespace
{
    // Used for both the knob and the fader. Each takes a name, a strip, a frame count and a flag;
    // when the flag is true, the frames lie side by side.
    template <typename Control>
    void expectFrameSizes()
    {
        struct Case { int width, height, frames; int frameWidth, frameHeight; };
        // Frame height is the integer quotient of height by frame count: 8955 / 199 = 45, 15323 /
        // 199 = 77, and 241 / 6 = 40 with one row left unused.
        const Case cases[] = {
            { 45, 8955, 199, 45, 45 },    // the reset-time knob
            { 32, 15323, 199, 32, 77 },   // the auto-speed fader
            { 75, 15323, 199, 75, 77 },   // the emotion fader
            { 40, 241, 6, 40, 40 },       // a height that does not divide: the remainder is ignored
        };
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " / " + juce::String (c.frames));
            Control control ("strip", juce::Image (juce::Image::ARGB, c.width, c.height, true), c.frames, false);
            EXPECT_EQ (control.getFrameWidth(), c.frameWidth);
            EXPECT_EQ (control.getFrameHeight(), c.frameHeight);
        }

        // With the flag set, the width is divided instead (450 / 10 = 45), and the full height of
        // 45 is kept.
        Control sideways ("strip", juce::Image (juce::Image::ARGB, 450, 45, true), 10, true);
        EXPECT_EQ (sideways.getFrameWidth(), 45);
        EXPECT_EQ (sideways.getFrameHeight(), 45);

        Control missing ("strip", juce::Image(), 199, false);
        EXPECT_EQ (missing.getFrameWidth(), 0);
        EXPECT_EQ (missing.getFrameHeight(), 0);
        // The bounds give render a 10 by 10 area to inspect, since a control without an image
        // paints nothing.
        missing.setBounds (0, 0, 10, 10);
        const auto drawn = render (missing);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ (drawn.getPixelAt (x, y).getAlpha(), 0) << "a control without an image draws nothing";
    }

    template <typename Control>
    void expectFrameForValue()
    {
        // The strip has 199 frames of 20 by 12, and the control is sized to one frame so the
        // render can be matched pixel for pixel.
        const auto strip = taggedStrip (20, 12, 199);
        Control control ("strip", strip, 199, false);
        control.setRange (0.1, 1.0, 0.0);
        control.setSize (control.getFrameWidth(), control.getFrameHeight());

        struct Case { const char* what; double value; int frame; };
        // The frame shown is 198 times the value's proportion of 0.1..1.0, truncated. 0.55 gives
        // 0.5 * 198 = 99. 0.9999 gives about 197.98, so frame 197. A value just over the minimum
        // gives 0.999, so frame 0.
        const Case cases[] = {
            { "minimum", 0.1, 0 },
            { "maximum", 1.0, 198 },
            { "just below the maximum", 0.9999, 197 },
            { "middle", 0.55, 99 },
            { "198 x proportion = 150.9 truncates", 0.1 + 0.9 * 150.9 / 198.0, 150 },
            { "just above the minimum", 0.1 + 0.9 * 0.999 / 198.0, 0 },
        };
        for (auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            control.setValue (c.value, juce::dontSendNotification);
            EXPECT_TRUE (showsFrameExactly (render (control), c.frame)) << "frame shown: " << frameShown (render (control));
        }

        // Skew changes how the slider moves, never the frame a value shows.
        control.setSkewFactor (0.3);
        control.setValue (0.55, juce::dontSendNotification);
        EXPECT_TRUE (showsFrameExactly (render (control), 99));

        // A component larger than a frame shows the whole frame scaled into it.
        control.setSize (60, 36);
        control.setValue (1.0, juce::dontSendNotification);
        // 60 by 36 is three times the frame size. An inset of 1 skips the blended edge, and every
        // remaining pixel must carry frame 198.
        EXPECT_EQ (frameShown (render (control), 1), 198);
    }
}

TEST (FilmStripKnobFrames, FrameSizeComesFromTheStripAndTheFrameCount) { expectFrameSizes<FilmStripKnob>(); }
TEST (FilmStripSliderFrames, FrameSizeComesFromTheStripAndTheFrameCount) { expectFrameSizes<FilmStripSlider>(); }
TEST (FilmStripKnobFrames, ValuePicksTheFrameByLinearPosition) { expectFrameForValue<FilmStripKnob>(); }
TEST (FilmStripSliderFrames, ValuePicksTheFrameByLinearPosition) { expectFrameForValue<FilmStripSlider>(); }

// The knob never has a text box and keeps the name passed to its constructor.
TEST (FilmStripKnobFrames, HasNoTextBox)
{
    FilmStripKnob knob ("knob", taggedStrip (45, 45, 199), 199, false);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getName(), "knob");
}
