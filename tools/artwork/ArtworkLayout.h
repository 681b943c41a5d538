// Where the window places each control (editor pixels), so the background leaves room for it and
// the panel preview puts every frame where the window shows it.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Artwork::Layout
{
    // The editor's size in pixels; the panel preview sizes its component to exactly this and draws
    // the background at the origin.
    constexpr int windowWidth = 744, windowHeight = 240;

    // Channel N (1..16) sits in column (N - 1) % 4 and row (N - 1) / 4.
    inline juce::Rectangle<int> channelButton (int channel) { const auto i = channel - 1; return { 184 + 70 * (i % 4), 58 + 34 * (i / 4), 64, 16 }; }
    // The low-key box sits 14 pixels below its channel button and one pixel to the right. For
    // channel 6 (i = 5, column 1, row 1) it lands at x 185 + 70 = 255, y 72 + 34 = 106.
    inline juce::Rectangle<int> lowKeyBox (int channel)     { const auto i = channel - 1; return { 185 + 70 * (i % 4), 72 + 34 * (i / 4), 36, 17 }; }
    // The high-key box shares the low box's row and starts 33 pixels further right. The 70-pixel
    // column step repeats the whole group of button and two boxes.
    inline juce::Rectangle<int> highKeyBox (int channel)    { const auto i = channel - 1; return { 218 + 70 * (i % 4), 72 + 34 * (i / 4), 36, 17 }; }

    // Each fixed control is x, y, width, height in editor pixels. The panel preview puts a
    // film-strip control or combo box at each of these rectangles.
    const juce::Rectangle<int> powerSwitch      { 0, 92, 42, 42 };
    const juce::Rectangle<int> transmitterBox   { 342, 195, 36, 17 };
    const juce::Rectangle<int> stretchBox       { 726, 49, 32, 17 };
    const juce::Rectangle<int> stretchButton    { 614, 49, 115, 16 };
    const juce::Rectangle<int> popButton        { 547, 78, 76, 16 };
    const juce::Rectangle<int> autoModeButton   { 547, 98, 76, 16 };
    const juce::Rectangle<int> melodicButton    { 547, 118, 76, 16 };
    const juce::Rectangle<int> harmonicButton   { 547, 138, 76, 16 };
    const juce::Rectangle<int> resetKnob        { 480, 98, 45, 45 };
    const juce::Rectangle<int> autoSpeedFader   { 633, 83, 32, 77 };
    const juce::Rectangle<int> emotionFader     { 692, 83, 75, 77 };
    const juce::Rectangle<int> greenLamp        { 681, 134, 12, 12 };
    const juce::Rectangle<int> redLamp          { 681, 149, 12, 12 };
    const juce::Rectangle<int> bypassButton     { 38, 219, 95, 16 };
    const juce::Rectangle<int> modeKsButton     { 179, 219, 71, 16 };
    const juce::Rectangle<int> modeKsBox        { 247, 217, 36, 17 };
    const juce::Rectangle<int> resetKsButton    { 279, 219, 74, 16 };
    const juce::Rectangle<int> resetKsBox       { 350, 217, 36, 17 };
    const juce::Rectangle<int> autoKsButton     { 381, 219, 71, 16 };
    const juce::Rectangle<int> autoKsBox        { 449, 217, 36, 17 };
}
