// The window's combo boxes as plain text lying on the artwork: no box, no arrow, a 13-high font,
// and a one-column list that opens on the selected item.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZULPLookAndFeal : public juce::LookAndFeel_V4
{
public:
    ZULPLookAndFeal() = default;
    ~ZULPLookAndFeal() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZULPLookAndFeal)
};
