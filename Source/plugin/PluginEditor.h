// The plug-in window.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZulpAudioProcessor;

// A painted window with no controls. Its only link to the processor is the editorOpen flag.
class ZulpAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZulpAudioProcessorEditor (ZulpAudioProcessor&);
    ~ZulpAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    // The destructor writes editorOpen through this reference.
    ZulpAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZulpAudioProcessorEditor)
};
