// A rotary control drawn from a film strip: one frame per position, chosen from the value.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FilmStripKnob : public juce::Slider
{
public:
    FilmStripKnob (const juce::String& componentName, const juce::Image& image, int frameCount, bool isHorizontal);
    ~FilmStripKnob() override;

    void paint (juce::Graphics&) override;

    int getFrameWidth() const  { return frameWidth; }
    int getFrameHeight() const { return frameHeight; }

private:
    juce::Image filmStrip;
    int numFrames;
    bool isHorizontal;
    int frameWidth;
    int frameHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnob)
};
