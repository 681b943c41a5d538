// The film-strip button: the frame each state shows, and how the frame is fitted to the button's width.
#include "FilmStripButton.h"
#include "FilmStripTestImages.h"

#include <gtest/gtest.h>

using namespace FilmStripTestImages;

namespace
{
    // Builds the trace text for a case, so a failing check names the enabled flag, the toggle
    // state and the mouse state. The array index relies on JUCE's ButtonState order: normal, over,
    // down as 0, 1, 2.
    juce::String describe (bool enabled, bool on, juce::Button::ButtonState state)
    {
        const char* states[] = { "normal", "over", "down" };
        return juce::String (enabled ? "enabled" : "disabled") + (on ? " on " : " off ") + states[(int) state];
    }
}

// A default button has frames 85 by 16, the size of a 96-high strip split into six frames, and a
// click flips its toggle state.
TEST (FilmStripButtonFrames, StartsWithSixFramesOf85By16AndTogglesOnClick)
{
    FilmStripButton button;
    EXPECT_EQ (button.getName(), "Button");
    EXPECT_EQ (button.getFrameWidth(), 85);
    EXPECT_EQ (button.getFrameHeight(), 16);
    EXPECT_TRUE (button.getClickingTogglesState());
}

TEST (FilmStripButtonFrames, FrameSizeFollowsTheLastImage)
{
    struct Case { const char* what; juce::Image image; int frames; int width, height; };
    // Frame height is the image height divided by the frame count, and frame width is the image
    // width: 96 / 6 = 16, 240 / 6 = 40, 80 / 8 = 10. An invalid image gives 0 by 0. One button is
    // reused, so each case also shows that a new image replaces the sizes of the one before.
    const Case cases[] = {
        { "six-frame button", juce::Image (juce::Image::ARGB, 85, 96, true), 6, 85, 16 },
        { "power switch", juce::Image (juce::Image::ARGB, 40, 240, true), 6, 40, 40 },
        { "eight-frame lamp", juce::Image (juce::Image::ARGB, 10, 80, true), 8, 10, 10 },
        { "no image", juce::Image(), 6, 0, 0 },
    };
    FilmStripButton button;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        button.setFilmStripImage (c.image, c.frames);
        EXPECT_EQ (button.getFrameWidth(), c.width);
        EXPECT_EQ (button.getFrameHeight(), c.height);
    }
}

TEST (FilmStripButtonFrames, StatePicksTheFrame)
{
    using State = juce::Button::ButtonState;
    struct Case { bool enabled, on; State state; int frame; };
    // When enabled, normal shows 0 or 1, down shows 2 or 3 and over shows 4 or 5, taking the odd
    // frame when on. When disabled, the mouse state is ignored and only the toggle picks frame 2
    // or 3.
    const Case cases[] = {
        { true, false, State::buttonNormal, 0 },
        { true, true, State::buttonNormal, 1 },
        { true, false, State::buttonDown, 2 },
        { true, true, State::buttonDown, 3 },
        { true, false, State::buttonOver, 4 },
        { true, true, State::buttonOver, 5 },
        { false, false, State::buttonNormal, 2 },
        { false, true, State::buttonNormal, 3 },
        { false, false, State::buttonOver, 2 },
        { false, true, State::buttonDown, 3 },
    };

    // The same table holds for an eight-frame strip, so frames 6 and 7 are never chosen by any
    // state listed here.
    for (auto frames : { 6, 8 })
    {
        FilmStripButton button;
        button.setFilmStripImage (taggedStrip (20, 10, frames), frames);
        // The button is exactly one frame in size, so showsFrameExactly can compare the render
        // pixel for pixel with the tagged frame.
        button.setSize (20, 10);

        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (frames) + " frames, " + describe (c.enabled, c.on, c.state));
            button.setEnabled (c.enabled);
            button.setToggleState (c.on, juce::dontSendNotification);
            button.setState (c.state);
            // The second render runs only when the check fails, to report which frame was drawn;
            // it reports -1 when pixels of different frames mix.
            EXPECT_TRUE (showsFrameExactly (render (button), c.frame)) << "frame shown: " << frameShown (render (button));
        }
    }
}

TEST (FilmStripButtonFrames, DisabledParentShowsTheDisabledFrames)
{
    juce::Component window;
    FilmStripButton lamp;
    lamp.setFilmStripImage (taggedStrip (10, 10, 8), 8);
    lamp.setSize (10, 10);
    window.addChildComponent (lamp);
    // Only the parent is disabled, and that is enough: the lamp still picks the disabled frames, 3
    // when on and 2 when off.
    window.setEnabled (false);

    lamp.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (showsFrameExactly (render (lamp), 3));
    lamp.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (showsFrameExactly (render (lamp), 2));
}

TEST (FilmStripButtonFrames, NarrowButtonCropsTheBodyAndKeepsTheRightEdge)
{
    // A 64-wide channel button showing an 85-wide frame, and a button exactly one frame wide.
    for (auto width : { 64, 85, 20 })
    {
        SCOPED_TRACE ("width " + juce::String (width));
        FilmStripButton button;
        button.setFilmStripImage (taggedStrip (85, 16, 6), 6);
        button.setToggleState (true, juce::dontSendNotification);
        button.setSize (width, 16);

        const auto drawn = render (button);
        for (int x = 0; x < width; ++x)
        {
            // The button's last three pixels come from the frame's columns 82 to 84, and every
            // pixel left of them copies column x unscaled. For width 64, x 0..60 show columns
            // 0..60 and x 61..63 show 82..84. Width 85 reproduces the frame. Width 20 shows 0..16
            // and then 82..84.
            const auto sourceColumn = x < width - 3 ? x : 85 - (width - x);
            for (int y = 0; y < 16; ++y)
                ASSERT_EQ (drawn.getPixelAt (x, y), juce::Colour ((juce::uint8) sourceColumn, 1, (juce::uint8) y)) << "x " << x << " y " << y;
        }
    }
}

TEST (FilmStripButtonFrames, WideButtonStretchesTheBodyAndKeepsTheRightEdgeCrisp)
{
    // An 85-wide frame shown 40 pixels wider than it is.
    FilmStripButton button;
    button.setFilmStripImage (taggedStrip (85, 16, 6), 6);
    button.setSize (125, 16);

    const auto drawn = render (button);

    // Pixels 122 to 124 copy columns 82 to 84 without scaling. Green 0 means frame 0, because the
    // button is off and in the normal state.
    for (int x = 122; x < 125; ++x)
        for (int y = 0; y < 16; ++y)
        {
            SCOPED_TRACE ("right edge x " + juce::String (x) + " y " + juce::String (y));
            EXPECT_EQ (drawn.getPixelAt (x, y).getRed(), 82 + (x - 122));
            EXPECT_EQ (drawn.getPixelAt (x, y).getGreen(), 0);
        }

    // The body spans the frame's columns 0 to 81 over 122 pixels: its columns climb steadily.
    int previous = -1;
    // The body's 82 columns are stretched over 122 pixels. The loop skips x 0 and x 121, where
    // scaled pixels can blend with what lies outside the body.
    for (int x = 1; x < 121; ++x)
    {
        const auto red = drawn.getPixelAt (x, 10).getRed();
        EXPECT_GE (red, previous) << "x " << x;
        previous = red;
    }
    EXPECT_LE (drawn.getPixelAt (2, 10).getRed(), 2);
    EXPECT_GE (drawn.getPixelAt (120, 10).getRed(), 79);
    EXPECT_LE (drawn.getPixelAt (120, 10).getRed(), 81);
    // x 61 is halfway across 122 pixels, so the column drawn there is about 61 * 82 / 122 = 41.
    EXPECT_NEAR (drawn.getPixelAt (61, 10).getRed(), 41, 1);
}

TEST (FilmStripButtonFrames, TallerButtonScalesTheFrameVertically)
{
    // The 40 x 40 power switch shown at 42 x 42: the pressed-on frame fills it, nothing of the next frame.
    FilmStripButton button;
    button.setFilmStripImage (taggedStrip (40, 40, 6), 6);
    button.setSize (42, 42);
    button.setToggleState (true, juce::dontSendNotification);
    button.setState (juce::Button::buttonDown);

    const auto drawn = render (button);
    // Frame 3 is the on-and-down frame. An inset of 1 leaves out the outer ring, which scaling
    // blends with transparency.
    EXPECT_EQ (frameShown (drawn, 1), 3);
    // Row 40 of 42 maps to about 40 * 40 / 42 ≈ 38 of the frame. So the frame is stretched down to
    // the bottom edge, neither cut short nor followed by rows of frame 4.
    EXPECT_NEAR (drawn.getPixelAt (20, 40).getBlue(), 38, 1) << "the frame's bottom rows reach the button's bottom";
}

TEST (FilmStripButtonFrames, ButtonWithoutImageDrawsNothing)
{
    FilmStripButton button;
    // An empty image with six frames gives zero frame sizes, and all of the 64 by 16 area stays
    // transparent.
    button.setFilmStripImage ({}, 6);
    button.setSize (64, 16);
    const auto drawn = render (button);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (drawn.getPixelAt (x, y).getAlpha(), 0);
}
