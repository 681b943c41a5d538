// The built bundle in a VST3 host that does what hosts are allowed to do and seldom do: blocks of
// no samples and of every size up to the prepared one, preparation again at another rate and block
// size, events placed outside their block, the transport stopping, starting and jumping back, a
// saved state restored between two blocks, and a hundred instances alive at once.
#include "../../plugin/MidiEvents.h"
#include "PluginDescription.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int transmitter = 127;
constexpr int midiBypass = 57;        // "MIDI Bypass On/Off", in host order
constexpr int transmitterNote = 65;   // "transmitternote"

// The host's transport: playing (or not) at a sample position of the host's rate.
struct Transport : juce::AudioPlayHead
{
    bool playing = true;
    juce::int64 sample = 0;
    double rate = 48000.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (sample);
        info.setTimeInSeconds ((double) sample / rate);
        return info;
    }
};

// An event at a sample of the whole performance rather than of one block.
struct Timed
{
    juce::int64 sample;
    std::vector<juce::uint8> bytes;

    bool operator== (const Timed& other) const { return sample == other.sample && bytes == other.bytes; }
};

std::ostream& operator<< (std::ostream& os, const Timed& t)
{
    return os << Event { (int) t.sample, t.bytes };
}

using Performance = std::vector<Timed>;

// Four seconds at 48 kHz: chords on two channels, each released as the next begins, and a run on a
// third channel. Notes only: the host moves controllers and pitch bends to the start of their
// block. Events fall on even samples, so the same performance at twice the rate has the same
// times; no two notes lie exactly an automatic mode's or a reset's time apart.
Performance music()
{
    static const int chords[][4] { { 48, 55, 64, 72 }, { 45, 52, 60, 69 }, { 41, 48, 57, 65 }, { 43, 50, 59, 67 } };
    Performance p;
    for (int bar = 0; bar < 8; ++bar)
    {
        const juce::int64 start = 2 + bar * 24002;
        for (int k = 0; k < 4; ++k)
        {
            const int ch = 1 + k / 2;
            if (bar > 0)
                p.push_back ({ start, noteOff (0, ch, chords[(bar + 3) % 4][k]).bytes });
            p.push_back ({ start + 2 * k, noteOn (0, ch, chords[bar % 4][k], 70 + k).bytes });
        }
        for (int step = 0; step < 6; ++step)
        {
            const int note = 72 + (bar * 6 + step) * 5 % 12;
            const juce::int64 at = start + 1000 + step * 3862;
            p.push_back ({ at, noteOn (0, 3, note, 90).bytes });
            p.push_back ({ at + 3000, noteOff (0, 3, note).bytes });
        }
    }
    p.push_back ({ 8 * 24002, noteOff (0, 1, 48).bytes });
    std::stable_sort (p.begin(), p.end(), [] (const Timed& a, const Timed& b) { return a.sample < b.sample; });
    return p;
}

struct Hosted
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Transport transport;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> audio;
    int maximumBlock = 0;

    explicit Hosted (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        plugin = loadPlugin (juce::File (juce::SystemStats::getEnvironmentVariable ("TONIVAR_BUNDLE", {})), rate, block, error);
        if (plugin == nullptr)
        {
            ADD_FAILURE() << error;
            return;
        }
        prepare (rate, block);
        plugin->setPlayHead (&transport);
        // Notes pass on beside their transmitter messages, so that every input shows in the output.
        plugin->getParameters()[midiBypass]->setValueNotifyingHost (0.0f);
        // The first block of an instance broadcasts its stretch settings; get that behind us.
        run ({ { 0, controller (0, 16, 3, 0).bytes } }, 0, block);
    }

    ~Hosted()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    void prepare (double rate, int block)
    {
        plugin->prepareToPlay (rate, block);
        transport.rate = rate;
        maximumBlock = block;
    }

    // One block of `size` samples starting at `start`, with those events that fall inside it;
    // returns what left it, at samples of the whole performance.
    Performance run (const Performance& events, juce::int64 start, int size)
    {
        midi.clear();
        for (const auto& e : events)
            if (e.sample >= start && e.sample < start + size)
                midi.addEvent (e.bytes.data(), (int) e.bytes.size(), (int) (e.sample - start));
        transport.sample = start;
        audio.setSize (0, size);
        plugin->processBlock (audio, midi);

        Performance out;
        for (const auto m : midi)
            out.push_back ({ start + m.samplePosition, { m.data, m.data + m.numBytes } });
        return out;
    }

    // The events from `start` to `end` in blocks of the given sizes, over and over.
    Performance play (const Performance& events, juce::int64 start, juce::int64 end, const std::vector<int>& sizes)
    {
        Performance out;
        for (size_t i = 0; start < end; ++i)
        {
            const int size = (int) std::min<juce::int64> (sizes[i % sizes.size()], end - start);
            const auto block = run (events, start, size);
            out.insert (out.end(), block.begin(), block.end());
            start += size;
        }
        return out;
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        plugin->getStateInformation (block);
        return block;
    }
};

const juce::int64 musicEnd = 8 * 24002 + 512;

// Every note-on came out with one transmitter message in front of it (a value of 1 ... 127, then
// the closing note-on of velocity 0, which VST3 carries as a note-off) at its sample, and
// everything else came out as it went in.
void expectEveryNoteTuned (const Performance& in, const Performance& out)
{
    size_t o = 0;
    for (const auto& e : in)
    {
        SCOPED_TRACE (::testing::Message() << "input " << e);
        const bool noteOn = (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0;
        if (noteOn)
        {
            ASSERT_LE (o + 2, out.size());
            EXPECT_EQ (out[o].sample, e.sample);
            EXPECT_EQ (out[o].bytes[0], e.bytes[0]);
            EXPECT_EQ (out[o].bytes[1], transmitter);
            EXPECT_GE (out[o].bytes[2], 1);
            EXPECT_LE (out[o].bytes[2], 127);
            EXPECT_EQ (out[o + 1], (Timed { e.sample, noteOff (0, (e.bytes[0] & 0x0f) + 1, transmitter, 0).bytes }));
            o += 2;
        }
        ASSERT_LT (o, out.size());
        EXPECT_EQ (out[o], e);
        ++o;
    }
    EXPECT_EQ (o, out.size());
}
} // namespace

TEST (HostBehaviour, OddButLegalBlocksTuneAsPlainOnes)
{
    const auto events = music();
    Hosted reference;
    ASSERT_NE (reference.plugin, nullptr);
    const auto expected = reference.play (events, 0, musicEnd, { 512 });
    expectEveryNoteTuned (events, expected);

    struct Case
    {
        const char* name;
        std::function<Performance (Hosted&)> play;
    };
    const Case cases[] {
        { "blocks of every size up to the prepared maximum",
          [&] (Hosted& h) { return h.play (events, 0, musicEnd, { 1, 511, 512, 7, 300, 64, 2, 128, 509 }); } },
        { "blocks of no samples between the blocks",
          [&] (Hosted& h) { return h.play (events, 0, musicEnd, { 512, 0, 0, 100, 0, 412 }); } },
        { "a larger block prepared than the host then sends",
          [&] (Hosted& h) { h.prepare (48000.0, 4096); return h.play (events, 0, musicEnd, { 512 }); } },
        { "prepared again at twice the rate with another block size, after playing something else",
          [&] (Hosted& h)
          {
              // (one note: two would switch the mode automatically, a setting that stays)
              h.play ({ { 10, noteOn (0, 5, 60, 100).bytes }, { 700, noteOff (0, 5, 60).bytes } }, 0, 1024, { 512 });
              h.prepare (96000.0, 1000);
              Performance doubled;
              for (const auto& e : events)
                  doubled.push_back ({ e.sample * 2, e.bytes });
              auto out = h.play (doubled, 0, musicEnd * 2, { 1000 });
              for (auto& e : out)
                  e.sample /= 2;
              return out;
          } },
        { "the transport stopped for a while with nothing played, then started where it stopped",
          [&] (Hosted& h)
          {
              auto out = h.play (events, 0, 96000, { 512 });
              h.transport.playing = false;
              for (int i = 0; i < 20; ++i)
                  h.run ({}, 96000, 512);
              h.transport.playing = true;
              const auto rest = h.play (events, 96000, musicEnd, { 512 });
              out.insert (out.end(), rest.begin(), rest.end());
              return out;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Hosted h;
        ASSERT_NE (h.plugin, nullptr);
        EXPECT_EQ (c.play (h), expected);
    }
}

TEST (HostBehaviour, TransportJumpingBackTunesEveryNoteOfEveryPass)
{
    const auto events = music();
    Hosted h;
    ASSERT_NE (h.plugin, nullptr);
    // A loop over the second and third bars, three times, then on to the end; a stop in between.
    const juce::int64 loopStart = 24002, loopEnd = 3 * 24002;
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE (::testing::Message() << "pass " << pass);
        Performance in;
        for (const auto& e : events)
            if (e.sample >= loopStart && e.sample < loopEnd)
                in.push_back (e);
        expectEveryNoteTuned (in, h.play (events, loopStart, loopEnd, { 512 }));
        if (pass == 1)
        {
            h.transport.playing = false;
            h.run ({}, loopStart, 512);
            h.transport.playing = true;
        }
    }
}

TEST (HostBehaviour, EventsPlacedOutsideTheBlockLeaveInsideIt)
{
    Hosted h;
    ASSERT_NE (h.plugin, nullptr);
    const Events in { noteOn (-3, 1, 60, 90), noteOn (512, 1, 64, 90), noteOff (700, 1, 60) };
    fill (h.midi, in);
    h.audio.setSize (0, 512);
    h.plugin->processBlock (h.audio, h.midi);

    const auto out = read (h.midi);
    ASSERT_EQ (out.size(), 7u);
    const int expectedPositions[] { 0, 0, 0, 511, 511, 511, 511 };
    for (size_t i = 0; i < out.size(); ++i)
    {
        SCOPED_TRACE (::testing::Message() << out[i]);
        EXPECT_EQ (out[i].position, expectedPositions[i]);
    }
    EXPECT_EQ (out[2].bytes, in[0].bytes);
    EXPECT_EQ (out[5].bytes, in[1].bytes);
    EXPECT_EQ (out[6].bytes, in[2].bytes);
}

TEST (HostBehaviour, StateRestoredBetweenTwoBlocksHoldsFromTheNextBlock)
{
    Hosted h, other;
    ASSERT_NE (h.plugin, nullptr);
    ASSERT_NE (other.plugin, nullptr);
    // Another instance's settings: transmitter note 100, notes not passed on.
    other.plugin->getParameters()[transmitterNote]->setValueNotifyingHost (100.0f / 127.0f);
    other.plugin->getParameters()[midiBypass]->setValueNotifyingHost (1.0f);
    other.run ({}, 512, 512);   // where the host hands them over
    const auto saved = other.state();

    const auto first = h.run ({ { 512, noteOn (0, 1, 60, 90).bytes }, { 517, noteOn (0, 1, 64, 90).bytes } }, 512, 512);
    ASSERT_EQ (first.size(), 6u);
    h.plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (h.state(), saved);
    const auto second = h.run ({ { 1024, noteOff (0, 1, 60).bytes }, { 1030, noteOn (0, 1, 67, 90).bytes } }, 1024, 512);

    ASSERT_EQ (second.size(), 2u);   // the note-off and the note-on are no longer passed on
    EXPECT_EQ (second[0].sample, 1030);
    EXPECT_EQ (second[0].bytes[0], 0x90);
    EXPECT_EQ (second[0].bytes[1], 100);
    EXPECT_EQ (second[1], (Timed { 1030, noteOff (0, 1, 100, 0).bytes }));
}

TEST (HostBehaviour, AHundredInstancesAtOnceLeaveTheSettingsFileWellFormed)
{
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());
    const auto previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
    const auto settingsFile = home.getFile().getChildFile (".config/Belmara Tonivar/Belmara Tonivar.appconf");

    for (int round = 0; round < 2; ++round)   // without a settings file, then with the one written
    {
        SCOPED_TRACE (round == 0 ? "no settings file yet" : "the settings file written before");
        {
            std::vector<std::unique_ptr<Hosted>> instances;
            for (int i = 0; i < 100; ++i)
            {
                instances.push_back (std::make_unique<Hosted> (i % 2 ? 44100.0 : 48000.0, 64 + i));
                ASSERT_NE (instances.back()->plugin, nullptr);
            }
            for (auto& h : instances)
                EXPECT_EQ (h->run ({ { 3, noteOn (0, 1, 60, 80).bytes } }, 0, 64).size(), 3u);
        }   // all destroyed together

        const auto xml = juce::parseXML (settingsFile);
        ASSERT_NE (xml, nullptr) << settingsFile.loadFileAsString();
        EXPECT_EQ (xml->getTagName(), "PROPERTIES");
        juce::StringPairArray values;
        for (auto* value : xml->getChildIterator())
            values.set (value->getStringAttribute ("name"), value->getStringAttribute ("val"));
        EXPECT_EQ (values.size(), 2);
        EXPECT_EQ (values["Width"], "234");
        EXPECT_EQ (values["Height"], "567");
    }

    setenv ("HOME", previousHome.toRawUTF8(), 1);
    home.getFile().deleteRecursively();
}
