// The combo boxes' look: plain text on the artwork, a 13-high font, a one-column list.
#include "ZULPLookAndFeal.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include "FilmStripTestImages.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace FilmStripTestImages;

namespace
{
    // Returns the first Label child of the combo box. If there is none it throws, so the test
    // fails with an exception instead of holding no label.
    juce::Label& labelOf (juce::ComboBox& box)
    {
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;
        throw std::logic_error ("a combo box always has a label");
    }

    // A box as the window makes one: its items, a selection, the look-and-feel, its place.
    struct Box
    {
        // Item ids start at 1 because ComboBox treats id 0 as no selection. Item n is named after
        // MIDI note n − 1 with middle C as octave 3, so id 61 reads C3.
        explicit Box (ZULPLookAndFeal& lookAndFeel, juce::Rectangle<int> bounds, int items, int selectedId)
        {
            box.setLookAndFeel (&lookAndFeel);
            for (int id = 1; id <= items; ++id)
                box.addItem (juce::MidiMessage::getMidiNoteName (id - 1, true, true, 3), id);
            box.setSelectedId (selectedId, juce::dontSendNotification);
            box.setBounds (bounds);
        }
        // The look-and-feel is detached here, before the box is destroyed. Each test declares its
        // look-and-feel before the box, so it outlives the box.
        ~Box() { box.setLookAndFeel (nullptr); }

        juce::ComboBox box;
    };

    // Returns the strongest alpha in the image, or 0 when it has no pixels or only transparent
    // ones.
    int maxAlpha (const juce::Image& image)
    {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    }
}

TEST (LookAndFeelComboBoxes, LabelBoundsFontAndPopUpOptions)
{
    struct Case { const char* what; juce::Rectangle<int> bounds; int items, selectedId; juce::Rectangle<int> label; int minimumWidth; };
    // The label is the box less 6 pixels on the right, placed one row down. The popup's minimum
    // width is 4 less than the label's width: 30 and 26 for the 36-wide box, 26 and 22 for the
    // 32-wide one.
    const Case cases[] = {
        { "note box", { 185, 72, 36, 17 }, 128, 61, { 0, 1, 30, 17 }, 26 },
        { "stretch box", { 726, 49, 32, 17 }, 6, 2, { 0, 1, 26, 17 }, 22 },
    };
    ZULPLookAndFeal lookAndFeel;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Box made (lookAndFeel, c.bounds, c.items, c.selectedId);
        auto& label = labelOf (made.box);

        EXPECT_EQ (label.getBounds(), c.label);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 13.0f);
        EXPECT_FALSE (label.getFont().isBold() || label.getFont().isItalic());

        // The popup is anchored to the box and scrolls the selected item into view without marking
        // it. It lays items out in one column, each as tall as the label's 17 pixels.
        const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (made.box, label);
        EXPECT_EQ (options.getTargetComponent(), &made.box);
        EXPECT_EQ (options.getItemThatMustBeVisible(), c.selectedId);
        EXPECT_EQ (options.getInitiallySelectedItemId(), 0);
        EXPECT_EQ (options.getMinimumWidth(), c.minimumWidth);
        EXPECT_EQ (options.getMaximumNumColumns(), 1);
        EXPECT_EQ (options.getStandardItemHeight(), label.getHeight());
    }
}

TEST (LookAndFeelComboBoxes, NoBoxOutlineOrArrowOnlyTheText)
{
    ZULPLookAndFeal lookAndFeel;
    // Selected id 61 shows C3, and its glyphs are expected within x 5 to 25.
    Box made (lookAndFeel, { 0, 0, 36, 17 }, 128, 61);

    const auto drawn = render (made.box);
    // Everything right of x 30, the top row and the five left columns must stay transparent.
    EXPECT_EQ (maxAlpha (drawn.getClippedImage ({ 30, 0, 6, 17 })), 0) << "nothing right of the label: no arrow, no border";
    EXPECT_EQ (maxAlpha (drawn.getClippedImage ({ 0, 0, 36, 1 })), 0) << "nothing above the label";
    EXPECT_EQ (maxAlpha (drawn.getClippedImage ({ 0, 0, 5, 17 })), 0) << "nothing in the label's left border";
    EXPECT_EQ (maxAlpha (drawn.getClippedImage ({ 5, 2, 20, 15 })), 255) << "the text C3 in opaque text colour";

    // With no items and no selection there is no text, and with no outline or arrow the box paints
    // nothing.
    Box empty (lookAndFeel, { 0, 0, 36, 17 }, 0, 0);
    EXPECT_EQ (maxAlpha (render (empty.box)), 0) << "an empty box draws nothing at all";
}

TEST (LookAndFeelComboBoxes, DisabledTextShowsAtHalfAlpha)
{
    ZULPLookAndFeal lookAndFeel;
    juce::Component window;
    Box made (lookAndFeel, { 0, 0, 36, 17 }, 128, 61);
    window.addAndMakeVisible (made.box);
    // Text alpha 200 sets the reference. The box sits in a window, so disabling the window
    // disables the box too.
    made.box.setColour (juce::ComboBox::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 200));

    const auto enabledAlpha = maxAlpha (render (made.box));
    EXPECT_GT (enabledAlpha, 150) << "the strongest text pixels carry nearly the full text alpha";

    struct Case { const char* what; bool boxEnabled, windowEnabled; };
    const Case cases[] = {
        { "box disabled", false, true },
        { "window disabled", true, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        made.box.setEnabled (c.boxEnabled);
        window.setEnabled (c.windowEnabled);
        // Disabling either the box or its parent halves the strongest text alpha, here to about
        // 100 or less. The second case re-enables the box, so only the window is off.
        EXPECT_NEAR (maxAlpha (render (made.box)), enabledAlpha / 2.0, 1.0);
    }
}

TEST (LookAndFeelLabels, EditedLabelShowsOnlyItsRoundedOutline)
{
    ZULPLookAndFeal lookAndFeel;
    juce::Label label ({}, "G#5");
    label.setLookAndFeel (&lookAndFeel);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::outlineColourId, juce::Colours::red);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setEditable (true);
    label.setBounds (0, 0, 36, 17);
    // The outline-only drawing applies to a label being edited, so the editor must really be
    // showing before anything is drawn.
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());

    juce::Image drawn (juce::Image::ARGB, 36, 17, true, juce::SoftwareImageType());
    {
        juce::Graphics g (drawn);
        // drawLabel is called directly, so only the look-and-feel paints, not the editor component
        // inside the label.
        lookAndFeel.drawLabel (g, label);
    }

    const auto edge = drawn.getPixelAt (0, 8);
    EXPECT_GT (edge.getRed(), 100) << "the outline runs along the left side";
    EXPECT_EQ (edge.getGreen(), 0);
    // The corner pixel being weaker than the middle of the left edge shows the outline's corners
    // are rounded.
    EXPECT_EQ (drawn.getPixelAt (0, 0).getAlpha() < edge.getAlpha(), true) << "the corners are rounded";
    EXPECT_EQ (maxAlpha (drawn.getClippedImage ({ 3, 3, 30, 11 })), 0) << "no text of its own inside";

    // Passing true discards the edit, and the look-and-feel is detached before the local one is
    // destroyed.
    label.hideEditor (true);
    label.setLookAndFeel (nullptr);
}
