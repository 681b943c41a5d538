// Clicking the window's controls with the mouse: what each control then shows and the one
// parameter it writes, with the plug-in switched on and off.
#include "OpenWindow.h"

namespace
{
// The parameters whose values differ between two readings.
std::vector<juce::String> changedBetween (OpenWindow& w, const std::vector<float>& before)
{
    // The two readings index parameters the same way, so before must come from w.values() on this
    // same window. IDs come back in parameter order, and expected lists must follow that order.
    std::vector<juce::String> changed;
    const auto after = w.values();
    const auto& all = w.processor.getParameters();
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            changed.push_back (dynamic_cast<juce::RangedAudioParameter*> (all[(int) i])->paramID);
    return changed;
}

using Ids = std::vector<juce::String>;
} // namespace

// Channel button 4 is channel 5, written as c5. With the plug-in on, a click flips what the button
// shows and writes c5 alone. With the plug-in off, the button shows off whatever c5 holds, and
// nothing is written. Buttons 3 and 5 on either side must show on in every case.
TEST (EditorClicks, ChannelButtonWritesItsOwnChannelOnlyWhileThePluginIsOn)
{
    struct Case
    {
        const char* what;
        bool pluginOn, channelWasOn;
        bool shownAfterClick;
        Ids written;
    };
    // An empty written list means the click changed no parameter.
    const Case cases[] = {
        { "on: switching channel 5 on", true, false, true, { "c5" } },
        { "on: switching channel 5 off", true, true, false, { "c5" } },
        { "off: a click on an off channel", false, false, false, {} },
        { "off: a click on an on channel", false, true, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OpenWindow w ({ { "onoff_switch", c.pluginOn ? 1.0f : 0.0f }, { "c5", c.channelWasOn ? 1.0f : 0.0f } });
        const auto before = w.values();
        w.click (Place::channelButton (4));
        EXPECT_EQ (w.control<FilmStripButton> (Place::channelButton (4)).getToggleState(), c.shownAfterClick);
        EXPECT_EQ (changedBetween (w, before), c.written);
        for (int other : { 3, 5 })
            EXPECT_TRUE (w.control<FilmStripButton> (Place::channelButton (other)).getToggleState());
    }
}

// Each button is tried from both states. With the plug-in on, a click flips the parameter and the
// button in exactly one write, with no gesture recorded. With the plug-in off, the click writes
// nothing and the button shows heldWhileOff, which in this table is on only for the pop button.
TEST (EditorClicks, GatedButtonsWriteWhileOnAndHoldTheirStateWhileOff)
{
    struct Row
    {
        const char* id;
        juce::Rectangle<int> place;
        bool heldWhileOff;
    };
    const Row rows[] = {
        { "midibypassonoff", Place::midiBypassButton, false }, { "modeksonoff", Place::modeKsButton, false },
        { "resetksonoff", Place::resetKsButton, false },       { "autoksonoff", Place::autoKsButton, false },
        { "popbutton", Place::popButton, true },               { "automodeactive", Place::autoModeButton, false },
        { "stretchactive", Place::stretchButton, false },
    };
    for (const auto& r : rows)
    {
        for (bool wasOn : { false, true })
        {
            SCOPED_TRACE (juce::String (r.id) + (wasOn ? " from on" : " from off"));
            {
                OpenWindow w ({ { r.id, wasOn ? 1.0f : 0.0f } });
                const ParameterWrites writes (w.processor);
                w.click (r.place);
                EXPECT_EQ (w.on (r.id), ! wasOn);
                EXPECT_EQ (w.control<FilmStripButton> (r.place).getToggleState(), ! wasOn);
                EXPECT_EQ (writes.count, 1);
                EXPECT_EQ (writes.gestures, 0);
            }
            {
                // Switched off through onoff_switch 0 from the start, with the button's parameter
                // at the same starting value as above.
                OpenWindow w ({ { "onoff_switch", 0.0f }, { r.id, wasOn ? 1.0f : 0.0f } });
                const auto before = w.values();
                w.click (r.place);
                EXPECT_EQ (w.control<FilmStripButton> (r.place).getToggleState(), r.heldWhileOff);
                EXPECT_EQ (changedBetween (w, before), Ids {});
            }
        }
    }
}

// One parameter, melodicactive, holds the pair, and false means harmonic is chosen. A click on the
// chosen side changes nothing; a click on the other side flips the parameter, and both buttons
// follow.
TEST (EditorClicks, MelodicAndHarmonicAreOnePair)
{
    OpenWindow w;
    auto& melodic = w.control<FilmStripButton> (Place::melodicButton);
    auto& harmonic = w.control<FilmStripButton> (Place::harmonicButton);
    ASSERT_TRUE (melodic.getToggleState());

    w.click (Place::harmonicButton);
    EXPECT_FALSE (w.on ("melodicactive"));
    EXPECT_TRUE (harmonic.getToggleState());
    EXPECT_FALSE (melodic.getToggleState());

    w.click (Place::harmonicButton);   // already chosen: stays chosen
    EXPECT_FALSE (w.on ("melodicactive"));
    EXPECT_TRUE (harmonic.getToggleState());

    w.click (Place::melodicButton);
    EXPECT_TRUE (w.on ("melodicactive"));
    EXPECT_TRUE (melodic.getToggleState());
    EXPECT_FALSE (harmonic.getToggleState());

    // Switched off, neither side can be chosen and the mode stays.
    w.click (Place::onOffSwitch);
    // Read after the switch-off, so only the later clicks on the pair are checked for writes.
    const auto before = w.values();
    for (auto place : { Place::harmonicButton, Place::melodicButton })
    {
        w.click (place);
        EXPECT_FALSE (melodic.getToggleState());
        EXPECT_FALSE (harmonic.getToggleState());
    }
    EXPECT_EQ (changedBetween (w, before), Ids {});
}

// Switching off writes onoff_switch and stretchactive, in that parameter order, and no other
// parameter. Afterwards every button goes dark except pop and the two lamps, which show lit.
TEST (EditorClicks, SwitchingOffDarkensTheButtonsAndWritesOnlyStretchOff)
{
    OpenWindow w ({ { "stretchactive", 1.0f }, { "emotionstrength", 5000.0f } });
    const auto before = w.values();
    w.click (Place::onOffSwitch);

    EXPECT_EQ (changedBetween (w, before), (Ids { "onoff_switch", "stretchactive" }));
    EXPECT_FALSE (w.on ("onoff_switch"));
    EXPECT_FALSE (w.on ("stretchactive"));

    EXPECT_FALSE (w.control<FilmStripButton> (Place::onOffSwitch).getToggleState());
    for (int c = 0; c < 16; ++c)
        EXPECT_FALSE (w.control<FilmStripButton> (Place::channelButton (c)).getToggleState()) << "channel " << c + 1;
    for (auto place : { Place::midiBypassButton, Place::modeKsButton, Place::resetKsButton, Place::autoKsButton,
                        Place::autoModeButton, Place::stretchButton, Place::melodicButton, Place::harmonicButton })
        EXPECT_FALSE (w.control<FilmStripButton> (place).getToggleState()) << place.toString();
    for (auto place : { Place::popButton, Place::greenLamp, Place::redLamp })
        EXPECT_TRUE (w.control<FilmStripButton> (place).getToggleState()) << place.toString();
}

// Switching on shows what the processor is doing now, whatever the buttons showed before.
TEST (EditorClicks, SwitchingOnShowsTheProcessorsCurrentStates)
{
    // The window opens switched off, and the engine's states are then set straight on the
    // processor, so no button shows them yet. The test c % 3 == 0 makes channels 1, 4, 7, 10, 13
    // and 16 active.
    OpenWindow w ({ { "onoff_switch", 0.0f }, { "emotionstrength", 1500.0f } });
    auto& p = w.processor;
    for (int c = 0; c < 16; ++c)
        p.engineFlags.channelActive[(size_t) c] = c % 3 == 0 ? 1 : 0;
    p.engineFlags.modeKeyswitchOn = 1;
    p.engineFlags.resetKeyswitchOn = 0;
    p.engineFlags.autoKeyswitchOn = 1;
    p.engineFlags.popMode = 0;
    p.engineFlags.autoMode = 0;
    p.engineFlags.melodicMode = 0;
    p.midiBypass = 1;
    p.stretchOn = 1;

    const auto before = w.values();
    w.click (Place::onOffSwitch);
    // Reading the engine's states into the buttons writes no parameter beyond the switch itself.
    EXPECT_EQ (changedBetween (w, before), Ids { "onoff_switch" });
    EXPECT_TRUE (w.control<FilmStripButton> (Place::onOffSwitch).getToggleState());

    for (int c = 0; c < 16; ++c)
        EXPECT_EQ (w.control<FilmStripButton> (Place::channelButton (c)).getToggleState(), c % 3 == 0) << "channel " << c + 1;
    struct Shown { const char* what; juce::Rectangle<int> place; bool on; };
    // melodicMode 0 shows as harmonic chosen. A strength of 1500 is under 2000, so the green lamp
    // alone is lit.
    for (auto [what, place, on] : { Shown { "mode keyswitch", Place::modeKsButton, true },
                                    Shown { "reset keyswitch", Place::resetKsButton, false },
                                    Shown { "auto keyswitch", Place::autoKsButton, true }, Shown { "pop", Place::popButton, false },
                                    Shown { "auto mode", Place::autoModeButton, false }, Shown { "melodic", Place::melodicButton, false },
                                    Shown { "harmonic", Place::harmonicButton, true }, Shown { "bypass", Place::midiBypassButton, true },
                                    Shown { "stretch", Place::stretchButton, true }, Shown { "green lamp", Place::greenLamp, true },
                                    Shown { "red lamp", Place::redLamp, false } })
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (w.control<FilmStripButton> (place).getToggleState(), on);
    }
}

TEST (EditorClicks, NoteBoxesWriteTheChosenNote)
{
    // Note names put octave n at note 12 × (n + 2): 84 reads C5, 90 reads F#5 and 61 reads C#3.
    OpenWindow w ({ { "modeksnote", 84.0f } });
    auto& box = w.control<juce::ComboBox> (Place::modeKsNoteBox);
    ASSERT_EQ (box.getText(), "C5");

    w.click (Place::modeKsNoteBox);
    // The click must open the note list as a popup, and choosing from it closes it again.
    ASSERT_NE (openPopup(), nullptr) << "the note list did not open";
    chooseFromMenu ("F#5");
    EXPECT_EQ (openPopup(), nullptr);
    EXPECT_EQ (w.plain ("modeksnote"), 90.0f);
    EXPECT_EQ (box.getText(), "F#5");

    // And the other way: a value set by the host shows at the next refresh.
    w.set ("modeksnote", 61.0f);
    ASSERT_TRUE (refreshWindow (w.processor));
    EXPECT_EQ (box.getText(), "C#3");
}

// The box offers 0 to 5, the parameter holds 1 to 5: a chosen 0 is stored as 1 and shown as 1 from
// the next refresh on.
TEST (EditorClicks, StretchBoxWritesItsValue)
{
    struct Case { const char* chosen; float stored; const char* shownAfterRefresh; };
    for (auto [chosen, stored, shownAfterRefresh] : { Case { "3", 3.0f, "3" }, Case { "5", 5.0f, "5" }, Case { "0", 1.0f, "1" } })
    {
        SCOPED_TRACE (chosen);
        // Each case opens its own window at stretchvalue 2, so an earlier choice cannot leave its
        // value behind.
        OpenWindow w ({ { "stretchvalue", 2.0f } });
        auto& box = w.control<juce::ComboBox> (Place::stretchValueBox);
        w.click (Place::stretchValueBox);
        chooseFromMenu (chosen);
        EXPECT_EQ (w.plain ("stretchvalue"), stored);
        // Until the refresh, the box keeps showing what was chosen, including the 0.
        EXPECT_EQ (box.getText(), chosen);
        ASSERT_TRUE (refreshWindow (w.processor));
        EXPECT_EQ (box.getText(), shownAfterRefresh);
    }
}

TEST (EditorClicks, DraggingTheSlidersWritesTheirParameters)
{
    // Each drag starts at the control's centre and ends 40 pixels beyond its top or bottom, so it
    // lands on an end of the range: 20000 and 1000 for emotion strength, and 200 for autotime. The
    // knob, dragged 200 pixels down, reaches 0.1.
    OpenWindow w ({ { "emotionstrength", 10000.0f }, { "autotime", 150.0f }, { "resettime", 0.5f } });
    const ParameterWrites writes (w.processor);
    const auto emotion = Place::emotionSlider;
    Mouse::drag (*w.editor, emotion.getCentre(), { emotion.getCentreX(), emotion.getY() - 40 });
    EXPECT_EQ (w.plain ("emotionstrength"), 20000.0f);
    Mouse::drag (*w.editor, emotion.getCentre(), { emotion.getCentreX(), emotion.getBottom() + 40 });
    EXPECT_EQ (w.plain ("emotionstrength"), 1000.0f);

    const auto speed = Place::autoTimeSlider;
    Mouse::drag (*w.editor, speed.getCentre(), { speed.getCentreX(), speed.getY() - 40 });
    EXPECT_EQ (w.plain ("autotime"), 200.0f);

    const auto knob = Place::resetTimeKnob;
    Mouse::drag (*w.editor, knob.getCentre(), { knob.getCentreX(), knob.getBottom() + 200 });
    EXPECT_NEAR (w.plain ("resettime"), 0.1f, 1.0e-6f);
    // More than four writes over four drags, so at least one drag wrote more than once.
    EXPECT_GT (writes.count, 4);
    EXPECT_EQ (writes.gestures, 0);
}

TEST (EditorClicks, LampsFollowTheEmotionStrengthAtItsThresholds)
{
    struct Case { double strength; bool green, red; };
    // The thresholds are: under 2000, green alone; 2000 to 3999, red alone; from 4000, both. The
    // pairs 1999 and 2000, and 3999 and 4000, sit on either side of each step.
    const Case cases[] = { { 1000, true, false }, { 1999, true, false }, { 2000, false, true },
                           { 3999, false, true }, { 4000, true, true },  { 20000, true, true } };
    for (bool pluginOn : { true, false })
    {
        // One window for each plug-in state; the cases then run in order against the same slider.
        OpenWindow w ({ { "onoff_switch", pluginOn ? 1.0f : 0.0f } });
        auto& slider = w.control<FilmStripSlider> (Place::emotionSlider);
        auto& green = w.control<FilmStripButton> (Place::greenLamp);
        auto& red = w.control<FilmStripButton> (Place::redLamp);
        for (auto c : cases)
        {
            SCOPED_TRACE (juce::String (c.strength) + (pluginOn ? " on" : " off"));
            slider.setValue (c.strength, juce::sendNotificationSync);   // as a drag moves it
            EXPECT_EQ (w.plain ("emotionstrength"), (float) c.strength);
            // Switched off, the lamps stay lit whatever the strength.
            EXPECT_EQ (green.getToggleState(), pluginOn ? c.green : true);
            EXPECT_EQ (red.getToggleState(), pluginOn ? c.red : true);
        }
        // The lamps are out of the user's reach.
        const bool greenWas = green.getToggleState();
        w.click (Place::greenLamp);
        EXPECT_EQ (green.getToggleState(), greenWas);
    }
}
