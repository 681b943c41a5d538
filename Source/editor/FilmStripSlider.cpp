// A fader drawn from a film strip.
#include "FilmStripSlider.h"
#include "FilmStripFrames.h"

FilmStripSlider::FilmStripSlider (const juce::String& name, const juce::Image& image, int frameCount, bool horizontal)
    : juce::Slider (name),
      filmStrip (image),
      numFrames (frameCount),
      isHorizontal (horizontal)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    // An invalid image, or a frame count below one, gives a zero frame size.
    const auto size = FilmStripFrames::frameSize (filmStrip, numFrames, isHorizontal);
    frameWidth = size.x;
    frameHeight = size.y;
}

FilmStripSlider::~FilmStripSlider() = default;

void FilmStripSlider::paint (juce::Graphics& g)
{
    // With 199 frames over 1000 to 20000, a value of 16000 gives 198 × 15000 / 19000 ≈ 156.3,
    // which is truncated to frame 156.
    const auto index = FilmStripFrames::frameForValue (getValue(), getMinimum(), getMaximum(), numFrames);
    FilmStripFrames::drawFrameFilling (g, filmStrip, index, isHorizontal, frameWidth, frameHeight, getWidth(), getHeight());
}
