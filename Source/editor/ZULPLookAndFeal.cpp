// The window's combo boxes as plain text lying on the artwork.
#include "ZULPLookAndFeal.h"

ZULPLookAndFeal::~ZULPLookAndFeal() = default;

void ZULPLookAndFeal::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
    // The artwork under the box is its background; the box draws nothing of its own.
}

void ZULPLookAndFeal::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label covers the whole box except 6 pixels on the right and sits 1 pixel lower, so a
    // 60-wide box shows its text in 54 pixels.
    label.setBounds (0, 1, box.getWidth() - 6, box.getHeight());
    label.setFont (juce::Font (13.0f));
}

juce::PopupMenu::Options ZULPLookAndFeal::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The list opens beside the box, scrolled to the selected item, in one column no narrower than
    // the box less 10 and with rows as tall as the label.
    return juce::PopupMenu::Options().withTargetComponent (&box)
                                     .withItemThatMustBeVisible (box.getSelectedId())
                                     .withMinimumWidth (box.getWidth() - 10)
                                     .withMaximumNumColumns (1)
                                     .withStandardItemHeight (label.getHeight());
}

void ZULPLookAndFeal::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto bounds = label.getLocalBounds().toFloat();

    g.setColour (label.findColour (juce::Label::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);

    // While the label is being edited, only its outline is drawn here, and only when it is
    // enabled.
    if (label.isBeingEdited())
    {
        if (label.isEnabled())
        {
            g.setColour (label.findColour (juce::Label::outlineColourId));
            g.drawRoundedRectangle (bounds, 5.0f, 1.0f);
        }
        return;
    }

    // A disabled label's text is drawn at half opacity.
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);

    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    // The text may wrap to as many lines as whole font heights fit in the area, and always at
    // least one.
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}
