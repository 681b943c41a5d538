// A toggle button drawn from a film strip: its body stretches or is cropped to the button's width,
// its right edge keeps the frame's last three columns.
#include "FilmStripButton.h"

FilmStripButton::FilmStripButton()
    : juce::Button ("Button")
{
    setClickingTogglesState (true);
}

FilmStripButton::~FilmStripButton() = default;

void FilmStripButton::setFilmStripImage (juce::Image image, int frameCount)
{
    if (image != filmStrip)
        filmStrip = image;

    numFrames = frameCount;
    isHorizontal = false;
    frameHeight = filmStrip.isValid() && numFrames > 0 ? filmStrip.getHeight() / numFrames : 0;
    frameWidth = filmStrip.isValid() ? filmStrip.getWidth() : 0;
}

void FilmStripButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto on = getToggleState() ? 1 : 0;

    // A disabled button (a lamp, or any button in a disabled window) shows its pressed frames.
    const auto index = isEnabled() ? on + 4 * (shouldDrawButtonAsHighlighted ? 1 : 0) - 2 * (shouldDrawButtonAsDown ? 1 : 0)
                                   : 2 + on;

    const auto width = getWidth();
    const auto height = getHeight();
    const auto sourceY = index * frameHeight;

    g.drawImage (filmStrip, 0, 0, width - rightEdgeWidth, height,
                 0, sourceY, juce::jmin (frameWidth, width) - rightEdgeWidth, frameHeight, false);
    g.drawImage (filmStrip, width - rightEdgeWidth, 0, rightEdgeWidth, height,
                 frameWidth - rightEdgeWidth, sourceY, rightEdgeWidth, frameHeight, false);
}
