// The plug-in window: a fixed 744 x 240 surface.
#include "PluginEditor.h"
#include "PluginProcessor.h"

// Opens the window for one processor instance.
ZulpAudioProcessorEditor::ZulpAudioProcessorEditor (ZulpAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (744, 240);
}

ZulpAudioProcessorEditor::~ZulpAudioProcessorEditor()
{
    // Clears the flag that createEditor sets, so requestRefresh stops raising refresh requests
    // once the window is gone.
    processor.editorOpen = false;
}

void ZulpAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Fills the whole window before the centred title is drawn.
    g.fillAll (juce::Colour (0xff20242a));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (13.0f));
    g.drawText ("Belmara Tonivar", getLocalBounds(), juce::Justification::centred);
}
