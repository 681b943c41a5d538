// The window as it opens: its size, every control at its place with its artwork, the note
// lists, and the parameter values already shown.
#include "OpenWindow.h"

namespace
{
// Kind chooses which control type the test looks up at a place and which checks apply. Buttons and
// lamps are both FilmStripButton and differ only in whether they are enabled.
enum class Kind { button, lamp, box, knob, slider };

// One row of the inventory. It holds a label for failure traces, the exact bounds the control must
// have, its kind, and the size of one artwork frame.
struct Expected
{
    juce::String what;
    juce::Rectangle<int> bounds;
    Kind kind;
    // Box rows leave both at zero, because ComboBox rows never compare frames.
    int frameWidth = 0, frameHeight = 0;   // the artwork's frame, for the film-strip controls
};

// Builds 20 fixed rows plus three per channel for 16 channels, so 20 + 48 = 68 rows, the count the
// test asserts.
std::vector<Expected> inventory()
{
    std::vector<Expected> rows {
        { "on/off switch", Place::onOffSwitch, Kind::button, 40, 40 },
        { "transmitter note box", Place::transmitterNoteBox, Kind::box },
        { "stretch value box", Place::stretchValueBox, Kind::box },
        { "stretch button", Place::stretchButton, Kind::button, 115, 16 },
        { "pop button", Place::popButton, Kind::button, 85, 16 },
        { "auto mode button", Place::autoModeButton, Kind::button, 85, 16 },
        { "melodic button", Place::melodicButton, Kind::button, 85, 16 },
        { "harmonic button", Place::harmonicButton, Kind::button, 85, 16 },
        { "reset time knob", Place::resetTimeKnob, Kind::knob, 45, 45 },
        { "auto speed slider", Place::autoTimeSlider, Kind::slider, 32, 77 },
        { "emotion slider", Place::emotionSlider, Kind::slider, 75, 77 },
        { "green lamp", Place::greenLamp, Kind::lamp, 10, 10 },
        { "red lamp", Place::redLamp, Kind::lamp, 10, 10 },
        { "MIDI bypass button", Place::midiBypassButton, Kind::button, 95, 16 },
        { "mode keyswitch button", Place::modeKsButton, Kind::button, 85, 16 },
        { "mode keyswitch note box", Place::modeKsNoteBox, Kind::box },
        { "reset keyswitch button", Place::resetKsButton, Kind::button, 85, 16 },
        { "reset keyswitch note box", Place::resetKsNoteBox, Kind::box },
        { "auto keyswitch button", Place::autoKsButton, Kind::button, 85, 16 },
        { "auto keyswitch note box", Place::autoKsNoteBox, Kind::box },
    };
    // Place functions take the channel index from 0 to 15, while labels count from 1, so "channel
    // button 1" is Place::channelButton (0).
    for (int c = 0; c < 16; ++c)
    {
        const auto n = juce::String (c + 1);
        rows.push_back ({ "channel button " + n, Place::channelButton (c), Kind::button, 85, 16 });
        rows.push_back ({ "low key box " + n, Place::lowRangeBox (c), Kind::box });
        rows.push_back ({ "high key box " + n, Place::highRangeBox (c), Kind::box });
    }
    return rows;
}
} // namespace

// Finds each control by the centre of its expected bounds and then compares its whole bounds, so a
// control moved by a few pixels is still found but fails on its bounds.
TEST (EditorLayout, EveryControlAtItsPlaceWithItsArtwork)
{
    OpenWindow w;
    // 744 by 240 is also the size of the one-frame background image checked in the embedded image
    // tests.
    EXPECT_EQ (w.editor->getWidth(), 744);
    EXPECT_EQ (w.editor->getHeight(), 240);
    EXPECT_FALSE (w.editor->isResizable());

    const auto rows = inventory();
    // Stops the test at once if the row count is off, since a wrong inventory would make every
    // later failure misleading.
    ASSERT_EQ (rows.size(), 68u);
    for (const auto& row : rows)
    {
        // Adds the row's label to every failure reported in this iteration.
        SCOPED_TRACE (row.what);
        juce::Component* found = nullptr;
        switch (row.kind)
        {
            case Kind::button:
            case Kind::lamp:
            {
                // controlAt returns null when no control of the asked type covers the point, so a
                // button found where a slider belongs also fails here.
                auto* b = w.controlAt<FilmStripButton> (row.bounds.getCentre());
                ASSERT_NE (b, nullptr);
                EXPECT_EQ (b->getFrameWidth(), row.frameWidth);
                EXPECT_EQ (b->getFrameHeight(), row.frameHeight);
                // Lamps toggle on click just as buttons do; they differ only in the enabled check
                // below.
                EXPECT_TRUE (b->getClickingTogglesState());
                // A row is expected to be enabled exactly when it is a button, so every lamp row
                // must report disabled.
                EXPECT_EQ (b->isEnabled(), row.kind == Kind::button);
                found = b;
                break;
            }
            case Kind::box:
                found = w.controlAt<juce::ComboBox> (row.bounds.getCentre());
                ASSERT_NE (found, nullptr);
                break;
            case Kind::knob:
            {
                auto* k = w.controlAt<FilmStripKnob> (row.bounds.getCentre());
                ASSERT_NE (k, nullptr);
                EXPECT_EQ (k->getFrameWidth(), row.frameWidth);
                EXPECT_EQ (k->getFrameHeight(), row.frameHeight);
                found = k;
                break;
            }
            case Kind::slider:
            {
                auto* s = w.controlAt<FilmStripSlider> (row.bounds.getCentre());
                ASSERT_NE (s, nullptr);
                EXPECT_EQ (s->getFrameWidth(), row.frameWidth);
                EXPECT_EQ (s->getFrameHeight(), row.frameHeight);
                found = s;
                break;
            }
        }
        // found is never null here, because each branch's ASSERT_NE returns from the test function
        // on failure.
        EXPECT_EQ (found->getBounds(), row.bounds);
        EXPECT_TRUE (found->isVisible());
    }

    // The knob and the sliders: their names, styles and ranges.
    auto& knob = w.control<FilmStripKnob> (Place::resetTimeKnob);
    auto& speed = w.control<FilmStripSlider> (Place::autoTimeSlider);
    auto& emotion = w.control<FilmStripSlider> (Place::emotionSlider);
    EXPECT_EQ (knob.getName(), "knob");
    EXPECT_EQ (speed.getName(), "Tesk_Slider");
    EXPECT_EQ (emotion.getName(), "Tesk_Emotional_Slider");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::Rotary);
    EXPECT_EQ (speed.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (emotion.getSliderStyle(), juce::Slider::LinearVertical);
    // A Range compares both ends, so the knob must run from 0.1 to 1.0 with nothing wider.
    EXPECT_EQ (knob.getRange(), juce::Range<double> (0.1, 1.0));
    EXPECT_EQ (speed.getRange(), juce::Range<double> (100.0, 200.0));
    EXPECT_EQ (emotion.getRange(), juce::Range<double> (1000.0, 20000.0));

    // The melodic and harmonic buttons are one pair; the channel buttons are not.
    EXPECT_EQ (w.control<FilmStripButton> (Place::melodicButton).getRadioGroupId(), 1001);
    EXPECT_EQ (w.control<FilmStripButton> (Place::harmonicButton).getRadioGroupId(), 1001);
    // Radio group id 0 means no group, so each channel button toggles on its own.
    EXPECT_EQ (w.control<FilmStripButton> (Place::channelButton (0)).getRadioGroupId(), 0);
}

TEST (EditorLayout, NoteBoxesListTheNotesAndTheStretchBoxItsSixValues)
{
    OpenWindow w;
    // The first low-range box and the last high-range box stand in for the channel range boxes,
    // next to the four single note boxes.
    std::vector<juce::Rectangle<int>> noteBoxes { Place::transmitterNoteBox, Place::modeKsNoteBox, Place::resetKsNoteBox,
                                                  Place::autoKsNoteBox, Place::lowRangeBox (0), Place::highRangeBox (15) };
    for (auto bounds : noteBoxes)
    {
        SCOPED_TRACE (bounds.toString());
        auto& box = w.control<juce::ComboBox> (bounds);
        // 128 items, one for each MIDI note from 0 to 127.
        ASSERT_EQ (box.getNumItems(), 128);
        EXPECT_EQ (box.getItemText (0), "C-2");
        // The naming puts note 60 at C3, so note 0 is C-2. Note 90 is 30 semitones above 60, two
        // octaves and six steps, which gives F#5. Note 127 is 67 above 60, five octaves and seven
        // steps, which gives G8.
        EXPECT_EQ (box.getItemText (60), "C3");
        EXPECT_EQ (box.getItemText (90), "F#5");
        EXPECT_EQ (box.getItemText (127), "G8");
        // Item ids are the note plus one, because a ComboBox id of 0 means that nothing is
        // selected.
        EXPECT_EQ (box.getItemId (60), 61);
        EXPECT_FALSE (box.isTextEditable());
    }

    auto& stretch = w.control<juce::ComboBox> (Place::stretchValueBox);
    // The stretch box lists "0" to "5" with ids 1 to 6, so a stored stretch of 3 is shown by id 4.
    ASSERT_EQ (stretch.getNumItems(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (stretch.getItemText (i), juce::String (i));
        EXPECT_EQ (stretch.getItemId (i), i + 1);
    }
}

// Whatever a project restored is what the window shows from its first paint, and opening the
// window writes nothing.
TEST (EditorLayout, OpensShowingTheParameterValues)
{
    const std::initializer_list<std::pair<const char*, float>> saved {
        { "midichlowrangebox1", 36 }, { "midichhighrangebox16", 100 }, { "modeksnote", 60 }, { "resetksnote", 0 },
        { "autoksnote", 127 }, { "transmitternote", 21 }, { "stretchvalue", 3 }, { "c5", 0 }, { "melodicactive", 0 },
        { "popbutton", 1 }, { "stretchactive", 1 }, { "automodeactive", 0 }, { "midibypassonoff", 0 },
        { "modeksonoff", 0 }, { "resetksonoff", 0 }, { "autoksonoff", 1 }, { "emotionstrength", 3000 },
        { "resettime", 0.5f }, { "autotime", 120 }
    };
    // Builds the processor with these stored values before any window exists.
    OpenWindow w (saved);
    w.close();
    // The write counter is made between close and open, so its final count covers the fresh
    // opening and the polls after it.
    const ParameterWrites writes (w.processor);
    w.open();

    struct BoxText { juce::Rectangle<int> bounds; const char* text; };
    // Each stored note number becomes its item text. Low box 1 holds 36, which is 24 below C3,
    // giving C1. High box 16 holds 100, which is 40 above, giving E6. The transmitter holds 21,
    // which is 39 below, giving A-1. Low box 2 and high box 1 were not stored and show notes 0 and
    // 127.
    for (auto [bounds, text] : { BoxText { Place::lowRangeBox (0), "C1" }, BoxText { Place::lowRangeBox (1), "C-2" },
                                 BoxText { Place::highRangeBox (15), "E6" }, BoxText { Place::highRangeBox (0), "G8" },
                                 BoxText { Place::modeKsNoteBox, "C3" }, BoxText { Place::resetKsNoteBox, "C-2" },
                                 BoxText { Place::autoKsNoteBox, "G8" }, BoxText { Place::transmitterNoteBox, "A-1" },
                                 BoxText { Place::stretchValueBox, "3" } })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (w.control<juce::ComboBox> (bounds).getText(), text);
    }

    struct Toggle { juce::Rectangle<int> bounds; const char* what; bool on; };
    // c5 was stored as 0, so channel 5 is off, while channel 4 was not stored and is on.
    // melodicactive 0 leaves the radio pair on harmonic.
    for (auto [bounds, what, on] : { Toggle { Place::channelButton (4), "channel 5", false },
                                     Toggle { Place::channelButton (3), "channel 4", true },
                                     Toggle { Place::melodicButton, "melodic", false }, Toggle { Place::harmonicButton, "harmonic", true },
                                     Toggle { Place::popButton, "pop", true }, Toggle { Place::stretchButton, "stretch", true },
                                     Toggle { Place::autoModeButton, "auto mode", false }, Toggle { Place::midiBypassButton, "bypass", false },
                                     Toggle { Place::modeKsButton, "mode keyswitch", false }, Toggle { Place::resetKsButton, "reset keyswitch", false },
                                     Toggle { Place::autoKsButton, "auto keyswitch", true }, Toggle { Place::onOffSwitch, "on/off", true },
                                     Toggle { Place::greenLamp, "green lamp", false }, Toggle { Place::redLamp, "red lamp", true } })
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (w.control<FilmStripButton> (bounds).getToggleState(), on);
    }

    // 3000 is compared exactly as a double; the other two go through EXPECT_FLOAT_EQ after a cast
    // to float.
    EXPECT_EQ (w.control<FilmStripSlider> (Place::emotionSlider).getValue(), 3000.0);
    EXPECT_FLOAT_EQ ((float) w.control<FilmStripKnob> (Place::resetTimeKnob).getValue(), 0.5f);
    EXPECT_FLOAT_EQ ((float) w.control<FilmStripSlider> (Place::autoTimeSlider).getValue(), 120.0f);

    // Pumping lets the editor's timer poll run several times, so a zero count means that neither
    // the opening nor the polls wrote a parameter.
    pumpMessages (100);   // a few refresh polls
    EXPECT_EQ (writes.count, 0);
}
