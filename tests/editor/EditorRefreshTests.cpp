// The window follows what the processor changes itself: a keyswitch note played while it is
// open shows within one poll, and a refresh writes nothing back.
#include "../plugin/MidiEvents.h"
#include "OpenWindow.h"

#include <thread>

// Each round plays one keyswitch block on another thread, checks that the processor flipped the
// mode and flagged a refresh, then pumps messages until the editor's poll consumes the flag.
TEST (EditorRefresh, ModeKeyswitchPlayedWhileOpenShowsWithinOnePoll)
{
    OpenWindow w;
    // processBlock below needs a prepared processor.
    w.processor.prepareToPlay (48000.0, 512);
    auto& melodic = w.control<FilmStripButton> (Place::melodicButton);
    auto& harmonic = w.control<FilmStripButton> (Place::harmonicButton);
    // A fresh window starts on melodic, so the first round expects harmonic and the second expects
    // melodic again.
    ASSERT_TRUE (melodic.getToggleState());

    for (bool nowMelodic : { false, true })
    {
        SCOPED_TRACE (nowMelodic ? "back to melodic" : "to harmonic");
        // The block runs on a thread of its own, as a host's audio thread does.
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (0, 512);
            juce::MidiBuffer midi;
            // One note on and its note off inside a single 512-sample block; the assert after join
            // confirms that it flipped melodicactive.
            fill (midi, { noteOn (10, 1, 90, 100), noteOff (200, 1, 90) });
            w.processor.processBlock (buffer, midi);
        });
        audio.join();
        ASSERT_EQ (w.on ("melodicactive"), nowMelodic);
        // The processor only sets this flag; clearing it is left to the editor's poll.
        EXPECT_TRUE (w.processor.editorRefreshPending.load());

        // Made after the block, so the count covers only the refresh.
        const ParameterWrites writes (w.processor);
        // The poll takes the request and shows the new mode.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! w.processor.editorRefreshPending.load(); }));
        EXPECT_EQ (melodic.getToggleState(), nowMelodic);
        // The pair sits in one radio group, so exactly one of the two shows on.
        EXPECT_EQ (harmonic.getToggleState(), ! nowMelodic);
        EXPECT_EQ (writes.count, 0);
    }
}

// Every control shows the new values, and not one handler answers by writing.
TEST (EditorRefresh, ARefreshShowsEveryValueAndWritesNothing)
{
    OpenWindow w;
    const std::pair<const char*, float> changed[] = {
        { "c1", 0 }, { "c16", 0 }, { "midichlowrangebox3", 48 }, { "midichhighrangebox3", 72 }, { "transmitternote", 100 },
        { "stretchvalue", 4 }, { "stretchactive", 1 }, { "popbutton", 1 }, { "automodeactive", 0 }, { "melodicactive", 0 },
        { "midibypassonoff", 0 }, { "modeksonoff", 0 }, { "resetksonoff", 0 }, { "autoksonoff", 0 }, { "modeksnote", 70 },
        { "resetksnote", 71 }, { "autoksnote", 72 }, { "emotionstrength", 2500 }, { "resettime", 0.9f }, { "autotime", 110 },
    };
    // Every value is set before the write counter exists, so these writes are not counted.
    for (auto [id, value] : changed)
        w.set (id, value);

    const ParameterWrites writes (w.processor);
    // Asks for one refresh and waits for it; the extra pumping then gives later polls a chance to
    // write too.
    ASSERT_TRUE (refreshWindow (w.processor));
    pumpMessages (2 * ZulpAudioProcessorEditor::refreshIntervalMs);   // and a few idle polls
    EXPECT_EQ (writes.count, 0);

    EXPECT_FALSE (w.control<FilmStripButton> (Place::channelButton (0)).getToggleState());
    EXPECT_FALSE (w.control<FilmStripButton> (Place::channelButton (15)).getToggleState());
    // c2 was not changed and stays on, which shows that the refresh touched only what changed.
    EXPECT_TRUE (w.control<FilmStripButton> (Place::channelButton (1)).getToggleState());
    // 48 is C2 and 72 is C4, one octave below and above C3, which is note 60. 100 is E6, 70 is A#3
    // and 71 is B3.
    EXPECT_EQ (w.control<juce::ComboBox> (Place::lowRangeBox (2)).getText(), "C2");
    EXPECT_EQ (w.control<juce::ComboBox> (Place::highRangeBox (2)).getText(), "C4");
    EXPECT_EQ (w.control<juce::ComboBox> (Place::transmitterNoteBox).getText(), "E6");
    EXPECT_EQ (w.control<juce::ComboBox> (Place::stretchValueBox).getText(), "4");
    EXPECT_EQ (w.control<juce::ComboBox> (Place::modeKsNoteBox).getText(), "A#3");
    EXPECT_EQ (w.control<juce::ComboBox> (Place::resetKsNoteBox).getText(), "B3");
    EXPECT_EQ (w.control<juce::ComboBox> (Place::autoKsNoteBox).getText(), "C4");
    EXPECT_TRUE (w.control<FilmStripButton> (Place::stretchButton).getToggleState());
    EXPECT_TRUE (w.control<FilmStripButton> (Place::popButton).getToggleState());
    EXPECT_FALSE (w.control<FilmStripButton> (Place::autoModeButton).getToggleState());
    EXPECT_TRUE (w.control<FilmStripButton> (Place::harmonicButton).getToggleState());
    EXPECT_FALSE (w.control<FilmStripButton> (Place::melodicButton).getToggleState());
    for (auto place : { Place::midiBypassButton, Place::modeKsButton, Place::resetKsButton, Place::autoKsButton })
        EXPECT_FALSE (w.control<FilmStripButton> (place).getToggleState()) << place.toString();
    EXPECT_EQ (w.control<FilmStripSlider> (Place::emotionSlider).getValue(), 2500.0);
    EXPECT_TRUE (w.control<FilmStripButton> (Place::redLamp).getToggleState());
    EXPECT_FALSE (w.control<FilmStripButton> (Place::greenLamp).getToggleState());
    EXPECT_FLOAT_EQ ((float) w.control<FilmStripKnob> (Place::resetTimeKnob).getValue(), 0.9f);
    EXPECT_FLOAT_EQ ((float) w.control<FilmStripSlider> (Place::autoTimeSlider).getValue(), 110.0f);
}
