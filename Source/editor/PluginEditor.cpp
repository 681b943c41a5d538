// The plug-in window: the control inventory, its binding to the parameters, the refresh that
// follows changes the processor makes itself, and the about box.
#include "PluginEditor.h"
#include "BuildDate.h"
#include "PluginProcessor.h"

#include <BinaryData.h>

namespace
{
// Setters given this fire no onChange or onClick. This lets controls be refreshed from the
// parameters without writing the same values back.
constexpr auto quietly = juce::dontSendNotification;
// The melodic and harmonic buttons share this group, so turning one on turns the other off.
constexpr int modeRadioGroup = 1001;

// Every parameter of class P with the ID, in the processor's list order.
template <typename P, typename Fn>
void forEachParameter (juce::AudioProcessor& processor, const juce::String& id, Fn&& fn)
{
    // A linear scan over every parameter on each call. dynamic_cast skips parameters of other
    // classes, and if no ID matches, fn never runs.
    for (auto* parameter : processor.getParameters())
        if (auto* typed = dynamic_cast<P*> (parameter))
            if (typed->paramID == id)
                fn (*typed);
}

// A plain value through the parameter's own range, announced to the host, without gestures.
void writePlain (juce::RangedAudioParameter& parameter, float plainValue)
{
    // The plain value is normalised through the parameter's own range. For an integer parameter
    // ranging 0 to 127, note 60 becomes 60/127. Writing it sends no begin or end gesture.
    const float normalised = parameter.convertTo0to1 (plainValue);
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}

juce::Image image (const char* data, int size)
{
    // ImageCache returns a cached image for data it has already decoded, so paint can call this on
    // every repaint.
    return juce::ImageCache::getFromMemory (data, size);
}

struct Artwork
{
    const char* data;
    int size;
};

// Indexed by channel from 0 to 15. The buttons get their artwork in buildInventory.
const Artwork channelArtwork[16] = {
    { BinaryData::MIDI_1_png, BinaryData::MIDI_1_pngSize },   { BinaryData::MIDI_2_png, BinaryData::MIDI_2_pngSize },
    { BinaryData::MIDI_3_png, BinaryData::MIDI_3_pngSize },   { BinaryData::MIDI_4_png, BinaryData::MIDI_4_pngSize },
    { BinaryData::MIDI_5_png, BinaryData::MIDI_5_pngSize },   { BinaryData::MIDI_6_png, BinaryData::MIDI_6_pngSize },
    { BinaryData::MIDI_7_png, BinaryData::MIDI_7_pngSize },   { BinaryData::MIDI_8_png, BinaryData::MIDI_8_pngSize },
    { BinaryData::MIDI_9_png, BinaryData::MIDI_9_pngSize },   { BinaryData::MIDI_10_png, BinaryData::MIDI_10_pngSize },
    { BinaryData::MIDI_11_png, BinaryData::MIDI_11_pngSize }, { BinaryData::MIDI_12_png, BinaryData::MIDI_12_pngSize },
    { BinaryData::MIDI_13_png, BinaryData::MIDI_13_pngSize }, { BinaryData::MIDI_14_png, BinaryData::MIDI_14_pngSize },
    { BinaryData::MIDI_15_png, BinaryData::MIDI_15_pngSize }, { BinaryData::MIDI_16_png, BinaryData::MIDI_16_pngSize },
};

// The pop-up that a show call has just put on top of the modal stack, if it put one there.
juce::Component* newlyShownPopup (int modalCountBefore)
{
    // Counts are compared so that an unrelated modal component already on top is not mistaken for
    // the new one. If the count didn't grow, the result is null.
    return juce::Component::getNumCurrentlyModalComponents() > modalCountBefore ? juce::Component::getCurrentlyModalComponent()
                                                                                 : nullptr;
}

// Channel N's cell in the 4 x 4 grid.
int column (int channel0) { return channel0 % 4; }
// For channel index 6, column is 2 and row is 1. Its button then sits at x = 184 + 70 × 2 = 324
// and y = 58 + 34 × 1 = 92.
int row (int channel0) { return channel0 / 4; }
} // namespace

ZulpAudioProcessorEditor::ZulpAudioProcessorEditor (ZulpAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    // The inventory must exist first, because every loop below walks buttonRows and boxRows.
    buildInventory();

    for (auto& r : buttonRows)
    {
        // Frame count is 6 for buttons and 8 for lamps. The frame size comes from the image height
        // divided by that count.
        r.button->setFilmStripImage (image (r.image, r.imageSize), r.frames);
        if (r.parameterId.isEmpty())   // a lamp: lit, and out of the user's reach
        {
            r.button->setToggleState (true, quietly);
            r.button->setEnabled (false);
        }
    }

    melodicButton.setRadioGroupId (modeRadioGroup);
    harmonicButton.setRadioGroupId (modeRadioGroup);

    // The handler captures the row's index, not a reference, and looks the row up in buttonRows
    // when clicked. Lamps get no handler at all.
    for (size_t i = 0; i < buttonRows.size(); ++i)
    {
        auto& r = buttonRows[i];
        if (r.button == &onOffSwitch)
            r.button->onClick = [this] { onOffClicked(); };
        else if (r.parameterId.isNotEmpty())
            r.button->onClick = [this, i] { gatedToggleClicked (buttonRows[i]); };
    }

    // Defaults shown before the parameters are read. getParametersValueFromProcessor overwrites
    // them below wherever a parameter matches.
    for (auto* on : { &popButton, &autoModeButton, &stretchButton, &melodicButton, &resetKsButton })
        on->setToggleState (true, quietly);
    harmonicButton.setToggleState (false, quietly);

    // 199 vertical frames. Its bounds are set in resized, from the frame size.
    resetTimeKnob = std::make_unique<FilmStripKnob> ("knob", image (BinaryData::kolvan_knob_45x45_png, BinaryData::kolvan_knob_45x45_pngSize), 199, false);
    resetTimeKnob->setSliderStyle (juce::Slider::Rotary);
    // An interval of 0 makes the range continuous. The initial 0.2 is set quietly, so no parameter
    // is written until the user moves the knob.
    resetTimeKnob->setRange (0.1, 1.0, 0.0);
    resetTimeKnob->onValueChange = [this] { sliderValueChanged (resetTimeKnob.get(), "resettime"); };
    resetTimeKnob->setValue (0.2, quietly);

    emotionSlider = std::make_unique<FilmStripSlider> (
        "Tesk_Emotional_Slider", image (BinaryData::Slider_Vertical_75x77_Volume6_ZULP_png, BinaryData::Slider_Vertical_75x77_Volume6_ZULP_pngSize), 199, false);
    // The faders take their bounds here, sized to one frame of their strip, and resized never
    // moves them.
    emotionSlider->setBounds (692, 83, emotionSlider->getFrameWidth(), emotionSlider->getFrameHeight());
    emotionSlider->setSliderStyle (juce::Slider::LinearVertical);
    emotionSlider->setRange (1000.0, 20000.0, 0.0);
    emotionSlider->onValueChange = [this] { sliderValueChanged (emotionSlider.get(), "emotionstrength"); };
    emotionSlider->setValue (16000.0, quietly);

    autoTimeSlider = std::make_unique<FilmStripSlider> (
        "Tesk_Slider", image (BinaryData::Slider_32x77_pix_Volume_for_ZULP_thin_png, BinaryData::Slider_32x77_pix_Volume_for_ZULP_thin_pngSize), 199, false);
    autoTimeSlider->setBounds (633, 83, autoTimeSlider->getFrameWidth(), autoTimeSlider->getFrameHeight());
    autoTimeSlider->setSliderStyle (juce::Slider::LinearVertical);
    autoTimeSlider->setRange (100.0, 200.0, 0.0);
    autoTimeSlider->onValueChange = [this] { sliderValueChanged (autoTimeSlider.get(), "autotime"); };
    autoTimeSlider->setValue (150.0, quietly);

    for (auto& r : boxRows)
        r.box->setLookAndFeel (&lookAndFeel);

    // Item IDs start at 1, since a ComboBox reserves ID 0 for no selection. The value or note is
    // therefore ID − 1: initialId 93 shows note 92, and 128 shows note 127.
    for (auto& r : boxRows)
    {
        if (r.stretchItems)
            for (int value = 0; value <= 5; ++value)
                r.box->addItem (juce::String (value), value + 1);
        else
            for (int note = 0; note < 128; ++note)
                r.box->addItem (juce::MidiMessage::getMidiNoteName (note, true, true, 3), note + 1);
        r.box->setSelectedId (r.initialId, quietly);
        addAndMakeVisible (*r.box);
    }

    // Parameters are read before the boxes get onChange handlers, so loading the current values
    // writes nothing back.
    getParametersValueFromProcessor();

    for (auto* b : { &popButton, &stretchButton, &autoModeButton, &melodicButton, &harmonicButton, &midiBypassButton,
                     &modeKsButton, &autoKsButton, &resetKsButton, &onOffSwitch })
        addAndMakeVisible (*b);
    for (auto& b : channelButtons)
        addAndMakeVisible (b);
    addAndMakeVisible (*resetTimeKnob);
    addAndMakeVisible (*emotionSlider);
    addAndMakeVisible (*autoTimeSlider);
    addAndMakeVisible (redLamp);
    addAndMakeVisible (greenLamp);

    // setSize triggers resized, which places every control and reads the parameters once more.
    setSize (744, 240);

    // The box pointer and ID are captured by value, so the handler does not depend on boxRows
    // afterwards.
    for (auto& r : boxRows)
        r.box->onChange = [this, box = r.box, id = r.parameterId] { comboValueChanged (box, id); };

    refreshPoll.startTimer (refreshIntervalMs);
}

ZulpAudioProcessorEditor::~ZulpAudioProcessorEditor()
{
    // The timer is stopped first, so no refresh runs while the window is being torn down.
    refreshPoll.stopTimer();

    // A menu or about box still open goes with the window. The menu belongs to the framework's
    // modal machinery, which deletes it once dismissed; the box can go at once.
    if (aboutMenu != nullptr)
    {
        // Hiding the menu and ending its modal state dismisses it. The framework then deletes it,
        // so it is not deleted here.
        aboutMenu->setVisible (false);
        aboutMenu->exitModalState (0);
    }
    // getComponent is null if the box has already closed, and deleting null does nothing.
    delete aboutBox.getComponent();

    resetTimeKnob.reset();
    emotionSlider.reset();
    autoTimeSlider.reset();
    // Clears the processor's flag that an editor is open.
    audioProcessor.editorOpen = false;
}

void ZulpAudioProcessorEditor::buildInventory()
{
    const auto& engine = audioProcessor.engineFlags;
    // Each test reads the atomic at call time and keeps a reference to it, so it depends on the
    // processor outliving this window.
    const auto isOne = [] (const auto& state) { return [&state] { return state.load (std::memory_order_relaxed) == 1; }; };
    const auto button = [] (FilmStripButton& b, juce::Rectangle<int> bounds, const char* data, int size, int frames,
                            juce::String id, bool heldWhileOff, std::function<bool()> live)
    {
        // By default a row writes its own button's state, and shows the parameter's value as it
        // is.
        return ButtonRow { &b, bounds, data, size, frames, std::move (id), &b, false, heldWhileOff, std::move (live) };
    };

    // Channel buttons write parameters c1 to c16. Each one's live state is the engine's activity
    // flag for that channel.
    for (int c = 0; c < 16; ++c)
        buttonRows.push_back (button (channelButtons[(size_t) c], { 184 + 70 * column (c), 58 + 34 * row (c), 64, 16 },
                                      channelArtwork[c].data, channelArtwork[c].size, 6, "c" + juce::String (c + 1),
                                      false, isOne (engine.channelActive[(size_t) c])));

    using namespace BinaryData;
    // The switch has no live test, so onOffClicked's loops never reset it.
    buttonRows.push_back (button (onOffSwitch, { 0, 92, 42, 42 }, small_vertical_switch_40x40_png,
                                  small_vertical_switch_40x40_pngSize, 6, "onoff_switch", false, nullptr));
    buttonRows.push_back (button (midiBypassButton, { 38, 219, 95, 16 }, MIDI_Bypass_png, MIDI_Bypass_pngSize, 6,
                                  "midibypassonoff", false, isOne (audioProcessor.midiBypass)));
    buttonRows.push_back (button (modeKsButton, { 179, 219, 71, 16 }, Mode_KS_png, Mode_KS_pngSize, 6, "modeksonoff",
                                  false, isOne (engine.modeKeyswitchOn)));
    buttonRows.push_back (button (resetKsButton, { 279, 219, 74, 16 }, Reset_KS_png, Reset_KS_pngSize, 6, "resetksonoff",
                                  false, isOne (engine.resetKeyswitchOn)));
    buttonRows.push_back (button (autoKsButton, { 381, 219, 71, 16 }, Auto_KS_png, Auto_KS_pngSize, 6, "autoksonoff",
                                  false, isOne (engine.autoKeyswitchOn)));
    // The only row held on while the plug-in is switched off.
    buttonRows.push_back (button (popButton, { 547, 78, 76, 16 }, Orchestra_pop_button_10_png,
                                  Orchestra_pop_button_10_pngSize, 6, "popbutton", true, isOne (engine.popMode)));
    // An empty parameter ID marks a lamp. The constructor lights it, disables it and gives it no
    // click handler.
    buttonRows.push_back (button (redLamp, { 681, 149, 12, 12 }, Red_Lamp_13x13_indicator_lamp_8_small_png,
                                  Red_Lamp_13x13_indicator_lamp_8_small_pngSize, 8, {}, false, nullptr));
    buttonRows.push_back (button (greenLamp, { 681, 134, 12, 12 }, Green_Lamp_13x13_indicator_lamp_8_small_png,
                                  Green_Lamp_13x13_indicator_lamp_8_small_pngSize, 8, {}, false, nullptr));
    buttonRows.push_back (button (autoModeButton, { 547, 98, 76, 16 }, Auto_button_green_png, Auto_button_green_pngSize,
                                  6, "automodeactive", false, isOne (engine.autoMode)));
    buttonRows.push_back (button (stretchButton, { 614, 49, 115, 16 }, stretch_button_tonivar_12_png,
                                  stretch_button_tonivar_12_pngSize, 6, "stretchactive", false,
                                  isOne (audioProcessor.stretchOn)));
    buttonRows.push_back (button (melodicButton, { 547, 118, 76, 16 }, Melodic_button_blue_png,
                                  Melodic_button_blue_pngSize, 6, "melodicactive", false, isOne (engine.melodicMode)));
    // Harmonic shares the melodic parameter. Clicking it writes the melodic button's state, which
    // the radio group has already set to off, so the value written is 0. showsOffValue then lights
    // it whenever that parameter is false.
    auto harmonic = button (harmonicButton, { 547, 138, 76, 16 }, Harmonic_button_yellow_png,
                            Harmonic_button_yellow_pngSize, 6, "melodicactive", false,
                            [&engine] { return engine.melodicMode.load (std::memory_order_relaxed) == 0; });
    harmonic.source = &melodicButton;
    harmonic.showsOffValue = true;
    buttonRows.push_back (std::move (harmonic));

    const auto noteBox = [this] (juce::ComboBox& b, juce::Rectangle<int> bounds, int initialId, juce::String id)
    {
        // Every box built here lists note names. Only the stretch box, added directly below, lists
        // the values 0 to 5.
        boxRows.push_back ({ &b, bounds, false, initialId, std::move (id) });
    };
    noteBox (resetKsNoteBox, { 350, 217, 36, 17 }, 93, "resetksnote");
    boxRows.push_back ({ &stretchValueBox, { 726, 49, 32, 17 }, true, 2, "stretchvalue" });
    for (int c = 0; c < 16; ++c)
        noteBox (lowRangeBoxes[(size_t) c], { 185 + 70 * column (c), 72 + 34 * row (c), 36, 17 }, 1,
                 "midichlowrangebox" + juce::String (c + 1));
    for (int c = 0; c < 16; ++c)
        noteBox (highRangeBoxes[(size_t) c], { 218 + 70 * column (c), 72 + 34 * row (c), 36, 17 }, 128,
                 "midichhighrangebox" + juce::String (c + 1));
    noteBox (transmitterNoteBox, { 342, 195, 36, 17 }, 128, "transmitternote");
    noteBox (modeKsNoteBox, { 247, 217, 36, 17 }, 91, "modeksnote");
    noteBox (autoKsNoteBox, { 449, 217, 36, 17 }, 95, "autoksnote");
}

void ZulpAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The whole background is one image drawn at its own size. The controls are placed over it.
    g.drawImageAt (image (BinaryData::ZULP_Interface_106d_png, BinaryData::ZULP_Interface_106d_pngSize), 0, 0);
}

void ZulpAudioProcessorEditor::resized()
{
    for (auto& r : buttonRows)
        r.button->setBounds (r.bounds);
    for (auto& r : boxRows)
        r.box->setBounds (r.bounds);
    if (resetTimeKnob != nullptr)
        resetTimeKnob->setBounds (480, 98, resetTimeKnob->getFrameWidth(), resetTimeKnob->getFrameHeight());

    // Every resize reloads all controls from the parameters.
    getParametersValueFromProcessor();
}

bool ZulpAudioProcessorEditor::pluginIsOn() const
{
    return audioProcessor.parameters.isOn (Param::onoff_switch);
}

// ---- controls into parameters -------------------------------------------------------------------

void ZulpAudioProcessorEditor::updateToggleState (juce::Button* button, juce::String parameterId)
{
    const float value = button->getToggleState() ? 1.0f : 0.0f;
    forEachParameter<juce::AudioParameterBool> (audioProcessor, parameterId,
                                                [value] (auto& p) { writePlain (p, value); });
}

void ZulpAudioProcessorEditor::comboValueChanged (juce::ComboBox* box, const juce::String& parameterId)
{
    // The selected ID minus one is the note or value. ID 61 writes 60.
    const float note = (float) (box->getSelectedId() - 1);
    forEachParameter<juce::AudioParameterInt> (audioProcessor, parameterId,
                                               [note] (auto& p) { writePlain (p, note); });
}

void ZulpAudioProcessorEditor::sliderValueChanged (juce::Slider* slider, const juce::String& parameterId)
{
    // The same ID is written to an integer parameter and to a float parameter, if either exists.
    // The knob and faders therefore work whatever class their parameter has.
    const float value = (float) slider->getValue();
    forEachParameter<juce::AudioParameterInt> (audioProcessor, parameterId, [value] (auto& p) { writePlain (p, value); });
    forEachParameter<juce::AudioParameterFloat> (audioProcessor, parameterId, [value] (auto& p) { writePlain (p, value); });
    // The lamps follow the emotion fader, so any slider change refreshes them.
    update_indicator();
}

// A channel or any other gated button: it writes only while the plug-in is on; while it is off
// a click changes nothing, and the button returns to the state it holds while switched off.
void ZulpAudioProcessorEditor::gatedToggleClicked (const ButtonRow& r)
{
    // pluginIsOn is checked again after the write. When on, the click's state stays. When off, the
    // button is put back: clicking the pop button while off leaves it shown as on.
    if (pluginIsOn())
        updateToggleState (r.source, r.parameterId);
    if (! pluginIsOn())
        r.button->setToggleState (r.heldWhileOff, quietly);
}

void ZulpAudioProcessorEditor::onOffClicked()
{
    // The switch's parameter is written first, so pluginIsOn below reads the new state.
    updateToggleState (&onOffSwitch, "onoff_switch");

    if (pluginIsOn())
    {
        // What the processor is doing now, not what the buttons showed before.
        for (auto& r : buttonRows)
            if (r.live)
                r.button->setToggleState (r.live(), quietly);
        // The lamps are recomputed from the fader only once the switch is on, since
        // update_indicator returns early while it is off.
        update_indicator();
    }
    else
    {
        // Rows with a live test take their held state, and both lamps are lit. The stretch button
        // is held off, so the write below stores 0 in stretchactive.
        for (auto& r : buttonRows)
            if (r.live)
                r.button->setToggleState (r.heldWhileOff, quietly);
        redLamp.setToggleState (true, quietly);
        greenLamp.setToggleState (true, quietly);
        updateToggleState (&stretchButton, "stretchactive");   // the one parameter switching off writes
    }
}

// ---- parameters into controls -------------------------------------------------------------------

void ZulpAudioProcessorEditor::update_indicator()
{
    if (emotionSlider == nullptr || ! pluginIsOn())
        return;

    const double strength = emotionSlider->getValue();
    redLamp.setToggleState (strength >= 2000.0, quietly);
    // Below 2000 only green is lit. From 2000 to under 4000 only red is lit, so 3000 shows red
    // alone. From 4000 up both are lit, so 5000 lights both.
    greenLamp.setToggleState (strength < 2000.0 || strength >= 4000.0, quietly);
}

void ZulpAudioProcessorEditor::getParametersValueFromProcessor()
{
    for (auto* parameter : audioProcessor.getParameters())
    {
        // For an integer parameter, stored value + 1 becomes the box item ID, matching
        // comboValueChanged's − 1.
        if (auto* whole = dynamic_cast<juce::AudioParameterInt*> (parameter))
        {
            const int value = whole->get();
            if (whole->paramID == "emotionstrength")
            {
                if (emotionSlider != nullptr)
                    emotionSlider->setValue (value, quietly);
                update_indicator();
            }
            for (auto& r : boxRows)
                if (r.parameterId == whole->paramID)
                    r.box->setSelectedId (value + 1, quietly);
        }
        else if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
        {
            // Both the melodic and harmonic rows carry melodicactive. The harmonic row inverts it
            // through showsOffValue, so exactly one of the two shows as on.
            for (auto& r : buttonRows)
                if (r.parameterId == toggle->paramID)
                    r.button->setToggleState (toggle->get() != r.showsOffValue, quietly);
        }
        else if (auto* continuous = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        {
            // Only the knob and the thin fader read float parameters. The emotion fader reads its
            // integer parameter above.
            if (continuous->paramID == "resettime" && resetTimeKnob != nullptr)
                resetTimeKnob->setValue (continuous->get(), quietly);
            else if (continuous->paramID == "autotime" && autoTimeSlider != nullptr)
                autoTimeSlider->setValue (continuous->get(), quietly);
        }
    }
}

void ZulpAudioProcessorEditor::RefreshPoll::timerCallback()
{
    // exchange reads and clears the flag in one step. Each request from the processor causes at
    // most one refresh on the next tick.
    if (editor.audioProcessor.editorRefreshPending.exchange (false))
        editor.getParametersValueFromProcessor();
}

// ---- the about box ------------------------------------------------------------------------------

juce::String ZulpAudioProcessorEditor::aboutTitle()
{
    return juce::String ("About ") + JucePlugin_Name;
}

juce::String ZulpAudioProcessorEditor::aboutMessage()
{
    return juce::String (JucePlugin_Name) + "\n Version: " + JucePlugin_VersionString + "\n Build: " + buildDate();
}

void ZulpAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // Only a right-click opens the menu. Other clicks are ignored here.
    if (! e.mods.isRightButtonDown())
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "About ...", true, false);

    // Neither the menu nor the box runs a loop of its own: the host may close the window while
    // either is open, and the answer then finds no window to come back to.
    const int modalCount = juce::Component::getNumCurrentlyModalComponents();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                        [window = SafePointer<ZulpAudioProcessorEditor> (this)] (int result)
                        {
                            if (result == 1 && window != nullptr)
                                window->showAboutBox();
                        });
    // Remembered so the destructor can dismiss a menu still open. It is null if showing added no
    // modal component.
    aboutMenu = newlyShownPopup (modalCount);
}

void ZulpAudioProcessorEditor::showAboutBox()
{
    const int modalCount = juce::Component::getNumCurrentlyModalComponents();
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, aboutTitle(), aboutMessage(), "OK",
                                            nullptr, nullptr);
    // Null if no new modal component appeared or it isn't an AlertWindow, in which case the
    // destructor has nothing to delete.
    aboutBox = dynamic_cast<juce::AlertWindow*> (newlyShownPopup (modalCount));
}
