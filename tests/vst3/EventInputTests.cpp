// The host's events and controller parameters reach processBlock as the framework's unmodified
// conversion delivers them: each converted to the same MIDI message, in the order that inserting
// them one by one with MidiBuffer::addEvent gives (controller parameters first, queue by queue,
// then the event list; each message after every message at or before its position). The plug-in
// is switched off with "MIDI Bypass" off, so it passes every message on unchanged, and the host
// reads back what processBlock saw from the output events.
#include "BundleUnderTest.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstnoteexpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>

using namespace vst3check;

namespace
{
constexpr int onOffSwitch = 0;
constexpr int midiBypass = 57;

struct Midi
{
    int position = 0;
    std::vector<std::uint8_t> bytes;

    bool operator== (const Midi& other) const { return position == other.position && bytes == other.bytes; }
};

std::ostream& operator<< (std::ostream& os, const Midi& m)
{
    os << "@" << m.position << " [" << std::hex << std::setfill ('0');
    for (size_t i = 0; i < m.bytes.size() && i < 8; ++i)
        os << (i ? " " : "") << std::setw (2) << (int) m.bytes[i];
    if (m.bytes.size() > 8)
        os << " ... " << std::dec << m.bytes.size() << " bytes";
    return os << std::dec << "]";
}

// What the host sends: an event of its list, or a point of the parameter that carries a MIDI
// controller (or pitch bend, channel pressure); with the message processBlock must see for it.
struct Sent
{
    bool isEvent = true;
    Vst::Event event {};
    int16 channel = 0;
    Vst::CtrlNumber controller = 0;
    double value = 0.0;
    int position = 0;
    std::vector<Midi> expected;   // none for an event the conversion drops
    std::shared_ptr<std::vector<std::uint8_t>> payload;
};

float unit (int value) { return (float) value / 127.0f; }

Sent note (int position, int channel, int pitch, int velocity, bool on = true)
{
    Sent s;
    s.event.sampleOffset = position;
    s.event.type = on ? Vst::Event::kNoteOnEvent : Vst::Event::kNoteOffEvent;
    if (on)
        s.event.noteOn = { (int16) channel, (int16) pitch, 0.0f, unit (velocity), 0, -1 };
    else
        s.event.noteOff = { (int16) channel, (int16) pitch, unit (velocity), -1, 0.0f };
    s.expected = { { position, { (std::uint8_t) ((on ? 0x90 : 0x80) + channel), (std::uint8_t) pitch, (std::uint8_t) velocity } } };
    return s;
}

Sent polyPressure (int position, int channel, int pitch, int pressure)
{
    Sent s;
    s.event.sampleOffset = position;
    s.event.type = Vst::Event::kPolyPressureEvent;
    s.event.polyPressure = { (int16) channel, (int16) pitch, unit (pressure), -1 };
    s.expected = { { position, { (std::uint8_t) (0xa0 + channel), (std::uint8_t) pitch, (std::uint8_t) pressure } } };
    return s;
}

// A system-exclusive message; with `endAt`, its data holds an end byte (0xf7) there, where the
// message ends.
Sent sysex (int position, int payloadBytes, int endAt = -1)
{
    Sent s;
    s.payload = std::make_shared<std::vector<std::uint8_t>>();
    for (int i = 0; i < payloadBytes; ++i)
        s.payload->push_back (i == endAt ? 0xf7 : (std::uint8_t) ((i * 37 + position) % 128));
    s.event.sampleOffset = position;
    s.event.type = Vst::Event::kDataEvent;
    s.event.data = { (uint32) payloadBytes, Vst::DataEvent::kMidiSysEx, s.payload->data() };
    Midi m { position, { 0xf0 } };
    m.bytes.insert (m.bytes.end(), s.payload->begin(), endAt >= 0 ? s.payload->begin() + endAt + 1 : s.payload->end());
    if (endAt < 0)
        m.bytes.push_back (0xf7);
    s.expected = { m };
    return s;
}

// A program change as hosts may pass it, in the legacy controller event.
Sent programChange (int position, int channel, int program)
{
    Sent s;
    s.event.sampleOffset = position;
    s.event.type = Vst::Event::kLegacyMIDICCOutEvent;
    s.event.midiCCOut = { (uint8) Vst::kCtrlProgramChange, (int8) channel, (int8) program, 0 };
    s.expected = { { position, { (std::uint8_t) (0xc0 + channel), (std::uint8_t) program } } };
    return s;
}

// A note expression: the conversion has no MIDI message for it.
Sent noteExpression (int position)
{
    Sent s;
    s.event.sampleOffset = position;
    s.event.type = Vst::Event::kNoteExpressionValueEvent;
    s.event.noteExpressionValue = { Vst::kTuningTypeID, 1, 0.5 };
    return s;
}

Sent controller (int position, int channel, int number, int value)
{
    Sent s;
    s.isEvent = false;
    s.position = position;
    s.channel = (int16) channel;
    s.controller = (Vst::CtrlNumber) number;
    s.value = value / 127.0;
    s.expected = { { position, { (std::uint8_t) (0xb0 + channel), (std::uint8_t) number, (std::uint8_t) value } } };
    return s;
}

Sent pitchBend (int position, int channel, int value14)
{
    auto s = controller (position, channel, 0, 0);
    s.controller = Vst::kPitchBend;
    s.value = value14 / 16384.0;
    s.expected = { { position, { (std::uint8_t) (0xe0 + channel), (std::uint8_t) (value14 & 127), (std::uint8_t) (value14 >> 7) } } };
    return s;
}

Sent channelPressure (int position, int channel, int value)
{
    auto s = controller (position, channel, 0, 0);
    s.controller = Vst::kAfterTouch;
    s.value = value / 127.0;
    s.expected = { { position, { (std::uint8_t) (0xd0 + channel), (std::uint8_t) value } } };
    return s;
}

// The message as the host reads it back from the plug-in's output.
Midi asMidi (const Vst::Event& e)
{
    const auto velocity = [] (float v) { return (std::uint8_t) std::lround (v * 127.0f); };
    Midi m { e.sampleOffset, {} };
    switch (e.type)
    {
        case Vst::Event::kNoteOnEvent:
            m.bytes = { (std::uint8_t) (0x90 + e.noteOn.channel), (std::uint8_t) e.noteOn.pitch, velocity (e.noteOn.velocity) };
            break;
        case Vst::Event::kNoteOffEvent:
            m.bytes = { (std::uint8_t) (0x80 + e.noteOff.channel), (std::uint8_t) e.noteOff.pitch, velocity (e.noteOff.velocity) };
            break;
        case Vst::Event::kDataEvent:
            m.bytes = { 0xf0 };
            m.bytes.insert (m.bytes.end(), e.data.bytes, e.data.bytes + e.data.size);
            m.bytes.push_back (0xf7);
            break;
        case Vst::Event::kLegacyMIDICCOutEvent:
        {
            const auto ch = (std::uint8_t) e.midiCCOut.channel;
            const auto v = (std::uint8_t) e.midiCCOut.value, v2 = (std::uint8_t) e.midiCCOut.value2;
            switch (e.midiCCOut.controlNumber)
            {
                case Vst::kAfterTouch: m.bytes = { (std::uint8_t) (0xd0 + ch), v }; break;
                case Vst::kPitchBend: m.bytes = { (std::uint8_t) (0xe0 + ch), v, v2 }; break;
                case Vst::kCtrlProgramChange: m.bytes = { (std::uint8_t) (0xc0 + ch), v }; break;
                case Vst::kCtrlPolyPressure: m.bytes = { (std::uint8_t) (0xa0 + ch), v, v2 }; break;
                default: m.bytes = { (std::uint8_t) (0xb0 + ch), e.midiCCOut.controlNumber, v }; break;
            }
            break;
        }
        default:
            m.bytes = { 0xff, (std::uint8_t) e.type };
            break;
    }
    return m;
}

// The unmodified conversion's result: controller points queue by queue (a queue per parameter,
// in the order the host opened them), then the event list, each inserted after every message at
// or before its position.
std::vector<Midi> throughAddEvent (const std::vector<Sent>& sent)
{
    std::vector<Midi> out;
    const auto insert = [&] (const Midi& m) {
        auto at = out.begin();
        while (at != out.end() && at->position <= m.position)
            ++at;
        out.insert (at, m);
    };
    std::vector<std::pair<int16, Vst::CtrlNumber>> queues;
    for (const auto& s : sent)
        if (! s.isEvent && std::find (queues.begin(), queues.end(), std::make_pair (s.channel, s.controller)) == queues.end())
            queues.emplace_back (s.channel, s.controller);
    for (const auto& q : queues)
        for (const auto& s : sent)
            if (! s.isEvent && std::make_pair (s.channel, s.controller) == q)
                for (const auto& m : s.expected)
                    insert (m);
    for (const auto& s : sent)
        if (s.isEvent)
            for (const auto& m : s.expected)
                insert (m);
    return out;
}

struct Case
{
    const char* name;
    std::vector<Sent> sent;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    all.push_back ({ "notes in order, several at one position",
                     { note (0, 0, 60, 100), note (0, 1, 64, 90), note (0, 0, 67, 80), note (17, 2, 40, 1),
                       note (17, 0, 60, 0, false), note (300, 15, 72, 127), note (511, 3, 50, 64, false) } });
    all.push_back ({ "a note before the latest, others after it",
                     { note (100, 0, 60, 100), note (50, 1, 62, 90), note (100, 2, 64, 80), note (0, 3, 65, 70),
                       note (511, 4, 67, 60), note (100, 5, 69, 50, false), note (99, 6, 71, 40) } });
    all.push_back ({ "every kind the conversion knows, in order, with a kind it drops",
                     { note (5, 0, 60, 100), polyPressure (5, 0, 60, 33), sysex (10, 4), noteExpression (12),
                       sysex (20, 40), programChange (30, 9, 12), note (40, 0, 60, 64, false), polyPressure (41, 15, 127, 0) } });
    all.push_back ({ "every kind out of order",
                     { sysex (200, 12), note (100, 0, 60, 100), polyPressure (300, 0, 60, 90), programChange (0, 1, 5),
                       noteExpression (50), note (150, 0, 60, 20, false), sysex (150, 3), sysex (120, 3000), sysex (100, 20, 7),
                       sysex (100, 0) } });
    all.push_back ({ "controller parameters interleaved with the event list",
                     { controller (0, 0, 7, 100), note (0, 0, 60, 100), controller (200, 0, 7, 50), pitchBend (100, 1, 9000),
                       note (100, 1, 62, 90), controller (400, 0, 7, 127), pitchBend (300, 1, 8192), channelPressure (300, 2, 64),
                       note (300, 2, 64, 80), controller (0, 0, 1, 1), note (511, 0, 60, 0, false), polyPressure (200, 1, 62, 10) } });
    {
        Case full { "2048 notes in order over the block", {} };
        for (int i = 0; i < 2048; ++i)
            full.sent.push_back (note (i / 4, i % 16, 24 + (i * 7) % 60, 1 + i % 127, i % 3 != 0));
        all.push_back (full);
    }
    {
        Case reversed { "500 notes, each before the one sent ahead of it", {} };
        for (int i = 0; i < 500; ++i)
            reversed.sent.push_back (note (511 - i, i % 16, 30 + i % 50, 1 + i % 127, i % 2 == 0));
        all.push_back (reversed);
    }
    return all;
}
} // namespace

TEST (HostEventInput, ReachesProcessBlockAsTheUnmodifiedConversionDeliversIt)
{
    const auto& module = loadedModule();
    ASSERT_NE (module.factory(), nullptr) << module.error();

    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        PluginInstance plugin (module);
        ASSERT_TRUE (plugin.valid());
        ASSERT_TRUE (plugin.start (512, 48000.0));

        // Switched off, every message passing: what comes out is what processBlock saw. The
        // stretch broadcasts that follow loading go out with this first block.
        ProcessBlock block (512, 48000.0);
        block.parameters.add (plugin.parameterAt (onOffSwitch), 0, 0.0);
        block.parameters.add (plugin.parameterAt (midiBypass), 0, 0.0);
        block.parameters.add (plugin.midiControllerParameter (0, 1), 0, 0.0);
        ASSERT_EQ (block.run (*plugin.processor), kResultOk);
        ASSERT_EQ (block.output.all().size(), 65u);
        block.parameters.clear();

        for (auto s : c.sent)
        {
            if (s.isEvent)
                block.input.addEvent (s.event);
            else
                block.parameters.add (plugin.midiControllerParameter (s.channel, s.controller), s.position, s.value);
        }
        ASSERT_EQ (block.run (*plugin.processor), kResultOk);

        std::vector<Midi> seen;
        for (const auto& e : block.output.all())
            seen.push_back (asMidi (e));
        EXPECT_EQ (seen, throughAddEvent (c.sent));
    }
}
