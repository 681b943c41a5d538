// The right-click menu and the about box: where they open, what the box says, and a window
// closed by the host while either is still open.
#include "BuildDate.h"
#include "OpenWindow.h"

namespace
{
void closeAnyPopup()
{
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (50);
}

juce::AlertWindow* openAboutBox (OpenWindow& w)
{
    w.click (Place::background, true);
    chooseFromMenu ("About ...");
    return dynamic_cast<juce::AlertWindow*> (openPopup());
}
} // namespace

TEST (EditorPopups, OnlyARightClickOnThePanelOpensTheMenu)
{
    struct Case { const char* what; juce::Rectangle<int> place; bool right; bool opens; };
    const Case cases[] = {
        { "right click on the panel", Place::background, true, true },
        { "right click on the panel's lower corner", { 700, 230, 1, 1 }, true, true },
        { "left click on the panel", Place::background, false, false },
        { "right click on a channel button", Place::channelButton (0), true, false },
        { "right click on a note box", Place::lowRangeBox (0), true, false },
        { "right click on the knob", Place::resetTimeKnob, true, false },
        { "right click on a slider", Place::autoTimeSlider, true, false },
        { "right click on the on/off switch", Place::onOffSwitch, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OpenWindow w;
        w.click (c.place, c.right);
        EXPECT_EQ (openPopup() != nullptr, c.opens);
        closeAnyPopup();
    }
}

TEST (EditorPopups, AboutBoxShowsNameVersionAndBuildAndClosesWithOk)
{
    OpenWindow w;
    const auto before = w.values();
    auto* box = openAboutBox (w);
    ASSERT_NE (box, nullptr);

    EXPECT_EQ (box->getName(), "About Belmara Tonivar");
    EXPECT_EQ (box->getDescription(), "About Belmara Tonivar. Belmara Tonivar\n Version: 1.0.0\n Build: " + juce::String (buildDate()));
    // The day of the build as the compiler names it: "Apr  4 2025", "Dec 12 2026".
    const juce::String date (buildDate());
    ASSERT_EQ (date.length(), 11);
    EXPECT_TRUE (juce::StringArray::fromTokens ("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", false).contains (date.substring (0, 3)));
    EXPECT_TRUE (date.substring (4, 6).trim().containsOnly ("0123456789") && date[4] != '0');
    EXPECT_GE (date.substring (7).getIntValue(), 2025);
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::InfoIcon);
    ASSERT_EQ (box->getNumButtons(), 1);
    juce::TextButton* ok = nullptr;
    for (auto* child : box->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            ok = b;
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->getButtonText(), "OK");

    // The window keeps working underneath: the refresh poll still runs.
    w.set ("c7", 0.0f);
    ASSERT_TRUE (refreshWindow (w.processor));
    EXPECT_FALSE (w.control<FilmStripButton> (Place::channelButton (6)).getToggleState());

    Mouse::click (*box, box->getLocalPoint (ok, ok->getLocalBounds().getCentre()));
    pumpMessages (50);
    EXPECT_EQ (openPopup(), nullptr);
    auto after = w.values();
    after[(size_t) Param::channelOn (6)] = before[(size_t) Param::channelOn (6)];
    EXPECT_EQ (after, before);
    EXPECT_TRUE (w.processor.editorOpen.load());
}

// A host may close the window at any moment; a menu or box still open must not outlive it.
TEST (EditorPopups, WindowClosedWhileTheMenuOrTheBoxIsOpen)
{
    enum Open { menu, box, noteList };
    for (auto open : { menu, box, noteList })
    {
        SCOPED_TRACE (open == menu ? "menu open" : open == box ? "about box open" : "note list open");
        OpenWindow w;
        if (open == box)
            ASSERT_NE (openAboutBox (w), nullptr);
        else
            w.click (open == menu ? Place::background : Place::transmitterNoteBox, open == menu);
        auto* popup = openPopup();
        ASSERT_NE (popup, nullptr);
        juce::Component::SafePointer<juce::Component> stillThere (popup);

        w.close();
        EXPECT_FALSE (w.processor.editorOpen.load());
        // The menu and the box close with the window. A note list is the framework's own: at the
        // user's next move over it, it finds its box gone and closes.
        if (open == noteList && stillThere != nullptr)
            Mouse::event (*stillThere, { 10, 10 }, {});
        EXPECT_TRUE (pumpMessagesUntil ([] { return openPopup() == nullptr; }));
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    }
}
