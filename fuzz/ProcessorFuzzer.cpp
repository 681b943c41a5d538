// Drives an instance, as fresh, through blocks a host could hand it, built from arbitrary bytes: MIDI
// of any bytes at any positions inside and outside the block, system-exclusive messages of any
// length, messages cut short (what a lost running status leaves), blocks of any size up to the
// prepared one and of none, the transport stopped, playing anywhere or jumping, the host's bypass,
// preparation again, and arbitrary parameter values set between blocks as host automation does.
// After every block:
// - every event that leaves lies inside the block (at 0 in a block of no samples);
// - every event the plug-in adds is a transmitter message with a velocity of 0 ... 127;
// - while the host bypasses the plug-in, the MIDI leaves as it came;
// - the engine's invariants hold;
// - the block allocated nothing, unless its output needed more storage than was reserved when the
//   plug-in was last prepared and more than any block processed since wrote.
#include "FuzzedProcessor.h"
#include "../tests/support/TransportPlayHead.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

using fuzzing::require;

namespace
{
// Allocations on the thread that processes a block, counted by the sanitizer's allocator hook
// (operator new goes through it too).
thread_local bool countingHere = false;
std::atomic<long> allocations { 0 };

void countAllocation (const volatile void*, size_t)
{
    if (countingHere)
        allocations.fetch_add (1, std::memory_order_relaxed);
}
void ignoreFree (const volatile void*) {}

juce::uint32 clockMilliseconds = 0;
juce::uint32 readClock() { return clockMilliseconds; }

struct Message
{
    int position;
    std::vector<juce::uint8> bytes;
};

std::vector<Message> messagesIn (const juce::MidiBuffer& buffer)
{
    std::vector<Message> messages;
    for (const auto m : buffer)
        messages.push_back ({ m.samplePosition, { m.data, m.data + m.numBytes } });
    return messages;
}

// A position inside the block, at its edges or anywhere at all.
int positionFor (FuzzedDataProvider& in, int blockSize)
{
    switch (in.ConsumeIntegralInRange (0, 7))
    {
        case 0:  return in.ConsumeIntegral<int>();
        case 1:  return blockSize + in.ConsumeIntegralInRange (0, 3);
        case 2:  return -in.ConsumeIntegralInRange (1, 3);
        default: return blockSize > 0 ? in.ConsumeIntegralInRange (0, blockSize - 1) : 0;
    }
}

std::vector<juce::uint8> messageFor (FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange (0, 7))
    {
        case 0:   // any bytes at all
            return in.ConsumeBytes<juce::uint8> (in.ConsumeIntegralInRange (1, 8));
        case 1:   // a message cut short: the status and fewer data bytes than it needs
        {
            std::vector<juce::uint8> m { (juce::uint8) (0x80 | in.ConsumeIntegral<juce::uint8>()) };
            if (in.ConsumeBool())
                m.push_back (in.ConsumeIntegral<juce::uint8>());
            return m;
        }
        case 2:   // system exclusive of any length up to beyond what a buffer holds, ended or not
        {
            int length = in.ConsumeBool() ? in.ConsumeIntegralInRange (0, 300)
                                          : in.ConsumeIntegralInRange (0, 70000);
            // JUCE 7.0.5's MidiBuffer::addEvent steps over a stored message of 65,530 to 65,535
            // bytes by a size counted in 16 bits, and so corrupts the buffer when it inserts an
            // event after one: a host's buffer cannot hold those lengths safely. Longer messages
            // are refused whole, and stay.
            if (length + 2 >= 65530 && length + 2 <= 65535)
                length = 65529 - 2;
            const auto fillByte = (juce::uint8) (in.ConsumeIntegral<juce::uint8>() & 0x7f);
            std::vector<juce::uint8> m ((size_t) length + 2, fillByte);
            m.front() = 0xf0;
            m.back() = in.ConsumeBool() ? 0xf7 : fillByte;
            return m;
        }
        default:  // a channel message with any status and data bytes, mostly valid notes
        {
            const auto kind = in.ConsumeIntegral<juce::uint8>();
            const auto channel = (juce::uint8) (in.ConsumeIntegral<juce::uint8>() & 0x0f);
            const juce::uint8 status = kind < 200 ? (juce::uint8) (((kind & 1) ? 0x90 : 0x80) | channel)
                                                  : (juce::uint8) (0x80 | kind);
            auto note = in.ConsumeIntegral<juce::uint8>();
            auto velocity = in.ConsumeIntegral<juce::uint8>();
            if (kind < 230)
            {
                note &= 0x7f;
                velocity &= 0x7f;
            }
            return { status, note, velocity };
        }
    }
}

void requireEngineInvariants (const ZulpAudioProcessor& p)
{
    const auto& e = p.engine;
    require (e.melodicMode == 1 - e.harmonicMode, "one mode at a time");
    require (e.heldNoteCount >= 0, "the engine's held notes never below 0");
    require (p.heldNotesTotal >= 0, "the processor's held notes never below 0");
    require (e.currentValue >= pitch::lowest && e.currentValue <= pitch::highest, "the current value inside its range");
    for (int n = 0; n < 128; ++n)
    {
        require (e.noteValue[n] >= pitch::lowest && e.noteValue[n] <= pitch::highest, "stored values inside their range");
        require (e.noteOnCount[n] >= 0, "note-on counts never below 0");
    }
}

void requireOutputOf (const ZulpAudioProcessor& p, const std::vector<Message>& in,
                      const std::vector<Message>& out, int blockSize, bool bypassed)
{
    if (bypassed)
    {
        require (out.size() == in.size(), "while bypassed, the MIDI leaves as it came");
        for (size_t i = 0; i < out.size(); ++i)
            require (out[i].position == in[i].position && out[i].bytes == in[i].bytes,
                     "while bypassed, the MIDI leaves as it came");
        return;
    }

    const int transmitter = p.parameters.rounded (Param::transmitternote);
    for (const auto& m : out)
    {
        require (m.position >= 0 && (m.position < blockSize || m.position == 0), "output events inside the block");

        const bool passedOn = std::any_of (in.begin(), in.end(), [&] (const Message& i) { return i.bytes == m.bytes; });
        if (passedOn)
            continue;
        require (m.bytes.size() == 3 && (m.bytes[0] & 0xf0) == 0x90 && m.bytes[1] == transmitter,
                 "the plug-in adds transmitter messages only");
        require (m.bytes[2] <= 127, "transmitter velocities inside 0 ... 127");
    }
}

// One instance for the whole run (constructing one costs far more than a run), brought back to
// what a fresh instance is before every input: its settings, the engine, the transmit state, the
// held notes and the clock. Its reserved storage may have grown in an earlier input; that only
// ever spares an allocation.
std::unique_ptr<ZulpAudioProcessor> instance;
juce::MemoryBlock freshState;
std::vector<float> freshValues;

ZulpAudioProcessor& asFresh()
{
    auto& p = *instance;
    p.setStateInformation (freshState.getData(), (int) freshState.getSize());
    for (int i = 0; i < Param::count; ++i)   // the two settings the state leaves out too
        p.parameters[(Param::Index) i].setValueNotifyingHost (freshValues[(size_t) i]);
    p.setPlayHead (nullptr);
    p.engine = ZulpCode();
    p.lastStretchValue = 0;
    p.tuningSent = false;
    p.stretchOn = 1;
    p.midiBypass = 0;
    p.blockStartTime = 0.0f;
    p.sampleRate = 48000.0f;
    p.editorOpen = false;
    p.editorRefreshPending = false;
    for (auto& channel : p.heldNotes)
        std::fill (std::begin (channel), std::end (channel), 0);
    p.heldNotesTotal = 0;
    p.useMillisecondClock (readClock);
    return p;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::startFramework();
    instance = std::make_unique<ZulpAudioProcessor>();
    freshState = fuzzing::savedState (*instance);
    for (int i = 0; i < Param::count; ++i)
        freshValues.push_back (instance->parameters[(Param::Index) i].getValue());
    std::atexit ([] { instance.reset(); });   // before the framework shuts down
    __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const double rates[] { 44100.0, 48000.0, 96000.0, 192000.0, 8000.0, 22050.0, 1.0,
                                  0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(), 1.0e300 };
    FuzzedDataProvider in (data, size);

    clockMilliseconds = in.ConsumeIntegral<juce::uint32>();
    auto& processor = asFresh();
    TransportPlayHead transport;
    int maximumBlock = 0;
    int largestOutput = 0;   // of the blocks processed since the last preparation
    const auto prepare = [&]
    {
        maximumBlock = in.ConsumeIntegralInRange (1, 4096);
        processor.prepareToPlay (in.PickValueInArray (rates), maximumBlock);
        largestOutput = 0;   // the host's buffer gets the reserved storage again
    };
    prepare();

    juce::MidiBuffer midi;   // one buffer for every block, as hosts keep it
    juce::AudioBuffer<float> audio;

    for (int block = 0; block < 64 && in.remaining_bytes() > 0; ++block)
    {
        const auto steps = in.ConsumeIntegral<juce::uint8>();

        // Host automation between blocks: normalised values, 0 and 1 included.
        if (steps & 0x01)
            for (int n = in.ConsumeIntegralInRange (1, 4); n > 0; --n)
            {
                auto& parameter = processor.parameters[(Param::Index) in.ConsumeIntegralInRange (0, Param::count - 1)];
                const float value = (float) in.ConsumeIntegral<juce::uint16>() / 65535.0f;
                parameter.setValue (value);
                parameter.sendValueChangedMessageToListeners (value);
            }

        // The transport: none, stopped or playing anywhere (any number the host may give).
        if (steps & 0x02)
        {
            const auto kind = in.ConsumeIntegralInRange (0, 3);
            transport.playing = kind >= 2;
            transport.seconds = kind == 3 ? in.ConsumeFloatingPoint<double>()
                                          : (double) in.ConsumeIntegralInRange (-10, 100000) * 0.01;
            processor.setPlayHead (kind == 0 ? nullptr : &transport);
        }
        clockMilliseconds += in.ConsumeIntegralInRange<juce::uint32> (0, (steps & 0x04) ? 0xffffffffu : 2000u);

        if ((steps & 0x38) == 0x38)
            prepare();

        const int blockSize = (steps & 0x40) ? maximumBlock : in.ConsumeIntegralInRange (0, maximumBlock);
        midi.clear();
        for (int n = in.ConsumeIntegralInRange (0, 48); n > 0 && in.remaining_bytes() > 0; --n)
        {
            const int position = positionFor (in, blockSize);
            const auto message = messageFor (in);
            if (! message.empty())
                midi.addEvent (message.data(), (int) message.size(), position);
        }
        const bool bypassed = (steps & 0xb0) == 0xb0;

        audio.setSize (0, blockSize);
        const auto input = messagesIn (midi);

        allocations = 0;
        countingHere = true;
        if (bypassed)
            processor.processBlockBypassed (audio, midi);
        else
            processor.processBlock (audio, midi);
        countingHere = false;

        const auto output = messagesIn (midi);
        requireOutputOf (processor, input, output, blockSize, bypassed);
        requireEngineInvariants (processor);

        // The storage holds the largest output written since the last preparation (a bypassed block
        // writes none: the host's MIDI stays where it is).
        const int outputBytes = midi.data.size();
        if (allocations > 0)
            require (! bypassed && outputBytes > std::max (largestOutput, MidiOutputBuffer::reservedBytes),
                     "a block allocates only when its output outgrows the storage it had");
        if (! bypassed)
            largestOutput = std::max (largestOutput, outputBytes);
    }
    processor.setPlayHead (nullptr);
    return 0;
}
