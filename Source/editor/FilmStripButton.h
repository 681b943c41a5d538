// A toggle button (or an indicator lamp) drawn from a film strip of six or eight frames:
// normal off, normal on, pressed or disabled off, pressed or disabled on, mouse-over off, mouse-over on.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FilmStripButton : public juce::Button
{
public:
    FilmStripButton();
    ~FilmStripButton() override;

    void setFilmStripImage (juce::Image image, int frameCount);

    int getFrameWidth() const  { return frameWidth; }
    int getFrameHeight() const { return frameHeight; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Image filmStrip;
    int numFrames = 6;
    bool isHorizontal = false;
    int frameWidth = 85;
    int frameHeight = 16;
    int rightEdgeWidth = 3;  // the frame's last columns, drawn unstretched at the button's right end

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripButton)
};
