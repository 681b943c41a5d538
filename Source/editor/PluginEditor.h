// The plug-in window: a fixed 744 x 240 panel of film-strip controls and note boxes on the
// background artwork, bound to the parameters by ID, with a right-click about box.
#pragma once

#include "FilmStripButton.h"
#include "FilmStripKnob.h"
#include "FilmStripSlider.h"
#include "ZULPLookAndFeal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ZulpAudioProcessor;

class ZulpAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZulpAudioProcessorEditor (ZulpAudioProcessor&);
    ~ZulpAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    // Parameters into controls, and controls into parameters.
    void getParametersValueFromProcessor();
    void update_indicator();
    void updateToggleState (juce::Button* button, juce::String parameterId);
    void comboValueChanged (juce::ComboBox* box, const juce::String& parameterId);
    void sliderValueChanged (juce::Slider* slider, const juce::String& parameterId);

    // How often the window looks for values the processor changed itself.
    static constexpr int refreshIntervalMs = 30;

    // The about box's title and text.
    static juce::String aboutTitle();
    static juce::String aboutMessage();

private:
    ZulpAudioProcessor& audioProcessor;

    ZULPLookAndFeal lookAndFeel;

    std::array<FilmStripButton, 16> channelButtons;
    FilmStripButton onOffSwitch, midiBypassButton, modeKsButton, autoKsButton, resetKsButton, popButton,
        melodicButton, harmonicButton, autoModeButton, stretchButton;

    juce::ComboBox resetKsNoteBox, modeKsNoteBox, autoKsNoteBox, stretchValueBox, transmitterNoteBox;
    std::array<juce::ComboBox, 16> lowRangeBoxes, highRangeBoxes;

    std::unique_ptr<FilmStripKnob> resetTimeKnob;
    std::unique_ptr<FilmStripSlider> autoTimeSlider, emotionSlider;

    FilmStripButton redLamp, greenLamp;

    // Performs a refresh the processor asked for, on the message thread.
    struct RefreshPoll : juce::Timer
    {
        explicit RefreshPoll (ZulpAudioProcessorEditor& e) : editor (e) {}
        void timerCallback() override;
        ZulpAudioProcessorEditor& editor;
    };
    RefreshPoll refreshPoll { *this };

    // The control inventory: one row per button (lamps included) and per note box, in the order
    // the constructor gives them their images and contents.
    struct ButtonRow
    {
        FilmStripButton* button;
        juce::Rectangle<int> bounds;
        const char* image;
        int imageSize;
        int frames;
        juce::String parameterId;    // empty for the lamps
        FilmStripButton* source;     // whose state the parameter receives (the harmonic button writes the melodic one's)
        bool showsOffValue;          // on when the parameter is off (the harmonic side of "melodicactive")
        bool heldWhileOff;           // the state a click leaves while the plug-in is switched off
        std::function<bool()> live;  // the processor's current state, shown when the plug-in is switched on
    };
    struct BoxRow
    {
        juce::ComboBox* box;
        juce::Rectangle<int> bounds;
        bool stretchItems;   // "0" ... "5" rather than the 128 note names
        int initialId;
        juce::String parameterId;
    };
    std::vector<ButtonRow> buttonRows;
    std::vector<BoxRow> boxRows;

    void buildInventory();
    void onOffClicked();
    void gatedToggleClicked (const ButtonRow&);
    bool pluginIsOn() const;

    // The menu and the about box this window opened, closed with the window.
    juce::Component::SafePointer<juce::Component> aboutMenu, aboutBox;
    void showAboutBox();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZulpAudioProcessorEditor)
};
