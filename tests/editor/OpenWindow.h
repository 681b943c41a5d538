// A plug-in instance with its window open on the desktop, and a mouse that clicks on it through
// the window's peer, the way the windowing system's events arrive.
#pragma once

#include "FilmStripButton.h"
#include "FilmStripKnob.h"
#include "FilmStripSlider.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until the condition holds, or gives up after a bound long enough for a
// machine busy with other work. Returns whether the condition came true.
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int atMostMilliseconds = 5000)
{
    for (int waited = 0; ! condition(); waited += 10)
    {
        if (waited >= atMostMilliseconds)
            return false;
        pumpMessages (10);
    }
    return true;
}

// Asks the window for a refresh, as a block that changed parameters does, and lets its poll run.
inline bool refreshWindow (ZulpAudioProcessor& processor)
{
    processor.editorRefreshPending = true;
    return pumpMessagesUntil ([&] { return ! processor.editorRefreshPending.load(); });
}

// Mouse events delivered to a window on the desktop, at a point of that window.
struct Mouse
{
    static void event (juce::Component& window, juce::Point<int> at, juce::ModifierKeys buttons)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr) << "the window is not on the desktop";
        juce::ModifierKeys::currentModifiers = buttons;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    static void click (juce::Component& window, juce::Point<int> at, bool right = false)
    {
        const juce::ModifierKeys button (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
        event (window, at, {});
        event (window, at, button);
        event (window, at, {});
        pumpMessages (10);
    }

    static void drag (juce::Component& window, juce::Point<int> from, juce::Point<int> to)
    {
        const juce::ModifierKeys button (juce::ModifierKeys::leftButtonModifier);
        event (window, from, {});
        event (window, from, button);
        for (int step = 1; step <= 8; ++step)
            event (window, from + (to - from) * step / 8, button);
        event (window, to, {});
        pumpMessages (10);
    }
};

// Counts every parameter write the host would hear of from the message thread, where the window
// works. (The values a block writes back are announced from a thread of their own.)
struct ParameterWrites : juce::AudioProcessorParameter::Listener
{
    explicit ParameterWrites (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~ParameterWrites() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }
    void parameterValueChanged (int index, float) override
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            ++count;
            lastIndex = index;
        }
    }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    juce::AudioProcessor& processor;
    std::atomic<int> count { 0 }, gestures { 0 }, lastIndex { -1 };
};

// The menu, list or box open on top of everything, if any.
inline juce::Component* openPopup()
{
    return juce::Component::getCurrentlyModalComponent();
}

// Chooses the entry with this text from the open menu or list with the mouse, as a user does.
inline void chooseFromMenu (const juce::String& text)
{
    auto* menu = openPopup();
    ASSERT_NE (menu, nullptr) << "no menu is open";
    pumpMessages (300);   // a menu ignores a release within its first quarter of a second

    juce::Component* item = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* h = child->getAccessibilityHandler(); h != nullptr && h->getTitle() == text)
                item = child;
            else
                find (*child);
        }
    };
    find (*menu);
    ASSERT_NE (item, nullptr) << "the menu has no entry " << text;
    const auto at = menu->getLocalPoint (item, item->getLocalBounds().getCentre());
    ASSERT_TRUE (menu->getLocalBounds().contains (at)) << text << " is scrolled out of sight";
    Mouse::click (*menu, at);
    pumpMessages (50);
}

struct OpenWindow
{
    ZulpAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    // Parameters the window finds already set, as a saved project restores them.
    explicit OpenWindow (std::initializer_list<std::pair<const char*, float>> settings = {})
    {
        for (auto& [id, value] : settings)
            set (id, value);
        open();
    }

    ~OpenWindow() { close(); }

    void open()
    {
        editor.reset (processor.createEditor());
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (20);
    }

    void close()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == id)
                return *ranged;
        ADD_FAILURE() << "no parameter " << id;
        return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[0]);
    }

    float plain (const juce::String& id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }
    bool on (const juce::String& id) { return parameter (id).getValue() >= 0.5f; }
    void set (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    // Every parameter's value, to show what a gesture left unchanged.
    std::vector<float> values()
    {
        std::vector<float> v;
        for (auto* p : processor.getParameters())
            v.push_back (p->getValue());
        return v;
    }

    // The control of class T under a point of the window (the component there or one it lies in).
    template <typename T>
    T* controlAt (juce::Point<int> at)
    {
        for (auto* c = editor->getComponentAt (at); c != nullptr && c != editor.get(); c = c->getParentComponent())
            if (auto* t = dynamic_cast<T*> (c))
                return t;
        return nullptr;
    }

    template <typename T>
    T& control (juce::Rectangle<int> bounds)
    {
        auto* c = controlAt<T> (bounds.getCentre());
        if (c == nullptr)
        {
            ADD_FAILURE() << "no control of the expected kind at " << bounds.toString();
            throw std::runtime_error ("missing control");
        }
        return *c;
    }

    void click (juce::Rectangle<int> bounds, bool right = false) { Mouse::click (*editor, bounds.getCentre(), right); }
};

// Where the controls are.
namespace Place
{
inline juce::Rectangle<int> channelButton (int channel0) { return { 184 + 70 * (channel0 % 4), 58 + 34 * (channel0 / 4), 64, 16 }; }
inline juce::Rectangle<int> lowRangeBox (int channel0) { return { 185 + 70 * (channel0 % 4), 72 + 34 * (channel0 / 4), 36, 17 }; }
inline juce::Rectangle<int> highRangeBox (int channel0) { return { 218 + 70 * (channel0 % 4), 72 + 34 * (channel0 / 4), 36, 17 }; }
const juce::Rectangle<int> onOffSwitch { 0, 92, 42, 42 };
const juce::Rectangle<int> transmitterNoteBox { 342, 195, 36, 17 };
const juce::Rectangle<int> stretchValueBox { 726, 49, 32, 17 };
const juce::Rectangle<int> stretchButton { 614, 49, 115, 16 };
const juce::Rectangle<int> popButton { 547, 78, 76, 16 };
const juce::Rectangle<int> autoModeButton { 547, 98, 76, 16 };
const juce::Rectangle<int> melodicButton { 547, 118, 76, 16 };
const juce::Rectangle<int> harmonicButton { 547, 138, 76, 16 };
const juce::Rectangle<int> resetTimeKnob { 480, 98, 45, 45 };
const juce::Rectangle<int> autoTimeSlider { 633, 83, 32, 77 };
const juce::Rectangle<int> emotionSlider { 692, 83, 75, 77 };
const juce::Rectangle<int> greenLamp { 681, 134, 12, 12 };
const juce::Rectangle<int> redLamp { 681, 149, 12, 12 };
const juce::Rectangle<int> midiBypassButton { 38, 219, 95, 16 };
const juce::Rectangle<int> modeKsButton { 179, 219, 71, 16 };
const juce::Rectangle<int> modeKsNoteBox { 247, 217, 36, 17 };
const juce::Rectangle<int> resetKsButton { 279, 219, 74, 16 };
const juce::Rectangle<int> resetKsNoteBox { 350, 217, 36, 17 };
const juce::Rectangle<int> autoKsButton { 381, 219, 71, 16 };
const juce::Rectangle<int> autoKsNoteBox { 449, 217, 36, 17 };
const juce::Rectangle<int> background { 100, 20, 1, 1 };   // panel, no control
} // namespace Place
