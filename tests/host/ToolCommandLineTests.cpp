// The command-line tool as a user runs it: rendering the examples through the built bundle, and
// bad input refused with exit status 2, one line naming the problem and nothing written.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sys/wait.h>

namespace
{
juce::String env (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

juce::String quoted (const juce::String& s)
{
    return "'" + s.replace ("'", "'\\''") + "'";
}

struct Run
{
    int status = -1;
    juce::String out, err;
};

// Runs the tool with its standard output and error kept apart.
Run runTool (const juce::StringArray& args, const juce::File& scratch)
{
    const auto out = scratch.getChildFile ("stdout.txt"), err = scratch.getChildFile ("stderr.txt");
    juce::String command = quoted (env ("TONIVAR_TOOL"));
    for (const auto& a : args)
        command << " " << quoted (a);
    command << " >" << quoted (out.getFullPathName()) << " 2>" << quoted (err.getFullPathName());
    const int raw = std::system (command.toRawUTF8());
    Run r;
    r.status = WIFEXITED (raw) ? WEXITSTATUS (raw) : -1;
    r.out = out.loadFileAsString();
    r.err = err.loadFileAsString();
    return r;
}

juce::File example (const juce::String& name)
{
    return juce::File (env ("TONIVAR_SOURCE_DIR")).getChildFile ("examples").getChildFile (name);
}

struct TableRow
{
    double seconds;
    int channel;
    juce::String note;
    int velocity;
    int sent;   // -1 for none
    juce::String verdict;
};

std::vector<TableRow> tableRows (const juce::String& out)
{
    std::vector<TableRow> rows;
    for (const auto& line : juce::StringArray::fromLines (out))
    {
        auto words = juce::StringArray::fromTokens (line, " ", "");
        words.removeEmptyStrings();
        if (words.size() < 7 || ! words[0].containsOnly ("0123456789.") || ! words[0].containsChar ('.'))
            continue;
        rows.push_back ({ words[0].getDoubleValue(), words[1].getIntValue(), words[2], words[3].getIntValue(),
                          words[5] == "-" ? -1 : words[5].getIntValue(),
                          words.joinIntoString (" ", 6) });
    }
    return rows;
}

juce::MidiMessageSequence readMerged (const juce::File& f)
{
    juce::MidiFile file;
    juce::FileInputStream in (f);
    EXPECT_TRUE (in.openedOk() && file.readFrom (in, false)) << f.getFullPathName();
    file.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence all;
    for (int t = 0; t < file.getNumTracks(); ++t)
        all.addSequence (*file.getTrack (t), 0.0);
    all.sort();
    return all;
}

class ToolRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scratch = juce::File::createTempFile ("tonivar-tool");
        ASSERT_TRUE (scratch.createDirectory());
    }
    void TearDown() override { scratch.deleteRecursively(); }

    juce::File scratch;
};
} // namespace

// The table printed on the terminal against the MIDI file written beside it (read with the
// framework's own reader): one row per note-on of the input, in order, and one transmitter message
// per row that says one was sent, on the row's channel, at the row's time, with its velocity.
TEST_F (ToolRun, TableAgreesWithTheTransmitterMessagesWritten)
{
    const struct
    {
        const char* file;
        juce::StringArray options;
        int transmitter;
    } cases[] = {
        { "chorale.mid", {}, 127 },
        { "keyswitches.mid", {}, 127 },
        { "leading-notes.mid", { "--param", "emotionstrength=8000", "--block", "64" }, 127 },
        { "open-strings.mid", { "--param", "transmitternote=100", "--rate", "44100" }, 100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto input = example (c.file);
        const auto out = scratch.getChildFile (input.getFileNameWithoutExtension());
        juce::StringArray args { "render", input.getFullPathName(), "--out", out.getFullPathName(), "--bundle", env ("TONIVAR_BUNDLE") };
        args.addArray (c.options);
        const auto run = runTool (args, scratch);
        ASSERT_EQ (run.status, 0) << run.err;
        EXPECT_TRUE (run.err.isEmpty()) << run.err;   // no progress bar when standard error is no terminal

        // Every note-on of the input, in order.
        const auto rows = tableRows (run.out);
        std::vector<const juce::MidiMessage*> noteOns;
        const auto in = readMerged (input);
        for (int i = 0; i < in.getNumEvents(); ++i)
            if (in.getEventPointer (i)->message.isNoteOn())
                noteOns.push_back (&in.getEventPointer (i)->message);
        ASSERT_EQ (rows.size(), noteOns.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_NEAR (rows[i].seconds, noteOns[i]->getTimeStamp(), 0.0005) << i;
            EXPECT_EQ (rows[i].channel, noteOns[i]->getChannel()) << i;
            EXPECT_EQ (rows[i].note, juce::MidiMessage::getMidiNoteName (noteOns[i]->getNoteNumber(), true, true, 3)) << i;
            EXPECT_EQ (rows[i].velocity, noteOns[i]->getVelocity()) << i;
        }

        // The single transmitter messages of the output (not the broadcasts on all sixteen
        // channels), in order. The framework's reader puts note-offs first at equal times, so each
        // message is counted by its opening note-on, and every opening must have its closing.
        const auto output = readMerged (out.getChildFile (input.getFileNameWithoutExtension() + "-tuned.mid"));
        std::vector<juce::MidiMessage> pairs;
        int closings = 0;
        for (int i = 0; i < output.getNumEvents(); ++i)
        {
            const auto& m = output.getEventPointer (i)->message;
            if (m.isNoteOnOrOff() && m.getNoteNumber() == c.transmitter)
            {
                if (m.isNoteOn())
                    pairs.push_back (m);
                else
                    ++closings;
            }
        }
        EXPECT_EQ ((int) pairs.size(), closings);
        std::vector<juce::MidiMessage> singles;
        for (std::size_t i = 0; i < pairs.size(); ++i)
        {
            bool broadcast = i + 16 <= pairs.size();
            for (std::size_t k = 0; broadcast && k < 16; ++k)
                broadcast = pairs[i + k].getChannel() == (int) k + 1 && pairs[i + k].getVelocity() == pairs[i].getVelocity();
            if (broadcast)
                i += 15;
            else
                singles.push_back (pairs[i]);
        }

        std::vector<const TableRow*> sent;
        for (const auto& r : rows)
            if (r.sent >= 0)
                sent.push_back (&r);
        ASSERT_EQ (sent.size(), singles.size());
        bool anyDeviation = false;
        for (std::size_t i = 0; i < sent.size(); ++i)
        {
            EXPECT_NEAR (singles[i].getTimeStamp(), sent[i]->seconds, 0.0005) << i;
            EXPECT_EQ (singles[i].getChannel(), sent[i]->channel) << i;
            EXPECT_EQ ((int) singles[i].getVelocity(), sent[i]->sent) << i;
            anyDeviation = anyDeviation || (sent[i]->sent != 63 && sent[i]->verdict != "keyswitch");
        }

        // The two recordings: the same music, different exactly when some note was retuned.
        const auto tuned = out.getChildFile (input.getFileNameWithoutExtension() + "-tuned.wav");
        const auto equal = out.getChildFile (input.getFileNameWithoutExtension() + "-equal.wav");
        ASSERT_TRUE (tuned.existsAsFile() && equal.existsAsFile());
        EXPECT_EQ (tuned.getSize(), equal.getSize());
        EXPECT_GT (tuned.getSize(), 100000);
        EXPECT_EQ (! tuned.hasIdenticalContentTo (equal), anyDeviation);
        EXPECT_TRUE (out.getChildFile (input.getFileNameWithoutExtension() + ".svg").loadFileAsString().startsWith ("<svg"));
    }
}

TEST_F (ToolRun, BadInputStopsWithOneLineAndWritesNothing)
{
    const auto notMidi = scratch.getChildFile ("notes.txt");
    notMidi.replaceWithText ("C E G\n");
    juce::MemoryBlock chorale;
    example ("chorale.mid").loadFileAsData (chorale);
    const auto truncated = scratch.getChildFile ("truncated.mid");
    truncated.replaceWithData (chorale.getData(), chorale.getSize() / 2);
    const auto formatTwo = scratch.getChildFile ("format2.mid");
    const unsigned char formatTwoBytes[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0, 1, 1, 0xE0,
                                             'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0 };
    formatTwo.replaceWithData (formatTwoBytes, sizeof formatTwoBytes);
    const auto fakeBundle = scratch.getChildFile ("Broken.vst3");
    fakeBundle.getChildFile ("Contents/x86_64-linux").createDirectory();
    fakeBundle.getChildFile ("Contents/x86_64-linux/Broken.so").replaceWithText ("not a library");
    const auto badState = scratch.getChildFile ("state.bin");
    badState.replaceWithText ("garbage");
    // Division 1 and the slowest tempo: one maximal delta time asks for 143 years of music.
    const auto endless = scratch.getChildFile ("endless.mid");
    const unsigned char endlessBytes[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 1,
                                           'M', 'T', 'r', 'k', 0, 0, 0, 18, 0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00 };
    endless.replaceWithData (endlessBytes, sizeof endlessBytes);
    // A note held for 33 minutes: fine as MIDI, beyond the 4 GiB of a WAV file at 384 kHz.
    const auto long33 = scratch.getChildFile ("long.mid");
    const unsigned char longBytes[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                        'M', 'T', 'r', 'k', 0, 0, 0, 14, 0x00, 0x90, 60, 100,
                                        0xF4, 0x82, 0x00, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00 };
    long33.replaceWithData (longBytes, sizeof longBytes);

    const auto good = example ("chorale.mid").getFullPathName();
    const auto bundle = env ("TONIVAR_BUNDLE");
    const struct
    {
        const char* what;
        juce::StringArray args;
        const char* message;
    } cases[] = {
        { "missing file", { scratch.getChildFile ("none.mid").getFullPathName(), "--bundle", bundle }, "no such file" },
        { "not a MIDI file", { notMidi.getFullPathName(), "--bundle", bundle }, "notes.txt: not a standard MIDI file" },
        { "truncated file", { truncated.getFullPathName(), "--bundle", bundle }, "truncated.mid: truncated MIDI file" },
        { "format 2", { formatTwo.getFullPathName(), "--bundle", bundle }, "format 2" },
        { "no bundle", { good, "--bundle", scratch.getChildFile ("None.vst3").getFullPathName() }, "no VST3 bundle at" },
        { "broken bundle", { good, "--bundle", fakeBundle.getFullPathName() }, "Broken.vst3" },
        { "unknown parameter", { good, "--bundle", bundle, "--param", "emotion=4000" }, "unknown parameter \"emotion\"" },
        { "not a number", { good, "--bundle", bundle, "--param", "emotionstrength=lots" },
          "parameter \"emotionstrength\": \"lots\" is not a value in its range 1000 .. 20000" },
        { "out of range", { good, "--bundle", bundle, "--param", "stretchvalue=6" }, "\"stretchvalue\": \"6\" is not a value in its range 1 .. 5" },
        { "switch out of range", { good, "--bundle", bundle, "--param", "popbutton=2" }, "range 0 .. 1" },
        { "bad state", { good, "--bundle", bundle, "--load-state", badState.getFullPathName() }, "not a saved plug-in state" },
        { "unknown option", { good, "--bundle", bundle, "--loud" }, "unknown option --loud" },
        { "block size not whole", { good, "--bundle", bundle, "--block", "1.5" }, "--block: \"1.5\" is not a whole number from 1 to 65536" },
        { "rate not whole", { good, "--bundle", bundle, "--rate", "44100.5" }, "--rate: \"44100.5\" is not a whole number" },
        { "143 years", { endless.getFullPathName(), "--bundle", bundle }, "endless.mid: too long: its last event comes after" },
        { "WAV beyond 4 GiB", { long33.getFullPathName(), "--bundle", bundle, "--rate", "384000" },
          "33.0 minutes at 384000 Hz are longer than a WAV file can hold" },
    };
    const auto out = scratch.getChildFile ("out");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray args { "render" };
        args.addArray (c.args);
        args.addArray ({ "--out", out.getFullPathName(), "--save-state", out.getChildFile ("s.bin").getFullPathName() });
        const auto run = runTool (args, scratch);
        EXPECT_EQ (run.status, 2);
        EXPECT_TRUE (run.err.startsWith ("tonivar: ")) << run.err;
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
        EXPECT_EQ (juce::StringArray::fromLines (run.err.trimEnd()).size(), 1) << run.err;
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_FALSE (out.exists());
    }
}

// The MPE file read back with the framework's reader, as a synth plays it: the zone and the bend
// range at the start; every note-on sounds at the deviation the table gives its note (0 for
// keyswitches and untuned notes) within 0.1 cent; no two sounding notes with different deviations
// share a member channel, beyond the sharings the summary names; every note-off ends a note.
TEST_F (ToolRun, MpeFilePlaysEveryNoteAtItsDeviation)
{
    // Twenty notes at once on two channels: more than the fifteen member channels.
    const auto cluster = scratch.getChildFile ("cluster.mid");
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < 20; ++i)
        {
            track.addEvent (juce::MidiMessage::noteOn (1 + i % 2, 40 + 2 * i, (juce::uint8) 90), 10.0 * i);
            track.addEvent (juce::MidiMessage::noteOff (1 + i % 2, 40 + 2 * i), 960.0);
        }
        track.updateMatchedPairs();
        juce::MidiFile f;
        f.setTicksPerQuarterNote (480);
        f.addTrack (track);
        juce::FileOutputStream out (cluster);
        ASSERT_TRUE (out.openedOk() && f.writeTo (out));
    }

    const struct
    {
        juce::File input;
        int members;
        bool sharing;
    } cases[] = {
        { example ("chorale.mid"), 8, false },
        { example ("keyswitches.mid"), 8, false },
        { cluster, 15, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input.getFileName());
        const auto mpeFile = scratch.getChildFile (c.input.getFileNameWithoutExtension() + "-mpe.mid");
        const auto run = runTool ({ "render", c.input.getFullPathName(), "--bundle", env ("TONIVAR_BUNDLE"), "--mpe",
                                    mpeFile.getFullPathName() }, scratch);
        ASSERT_EQ (run.status, 0) << run.err;
        EXPECT_TRUE (run.out.contains ("MPE: lower zone, " + juce::String (c.members) + " member channels")) << run.out;
        const int reported = run.out.fromFirstOccurrenceOf ("notes found every member channel busy:", false, false)
                                 .upToFirstOccurrenceOf ("\nwrote", false, false).trim().isEmpty()
                               ? 0
                               : juce::StringArray::fromLines (run.out.fromFirstOccurrenceOf ("busy:\n", false, false)
                                                                   .upToFirstOccurrenceOf ("\nwrote", false, false).trim()).size();
        EXPECT_EQ (reported > 0, c.sharing) << run.out;

        std::vector<int> expected;   // the cents of each note-on of the input, from the table
        for (const auto& row : tableRows (run.out.upToFirstOccurrenceOf ("\n\n", false, false)))
            expected.push_back (row.verdict.containsOnly ("+-0123456789") ? row.verdict.getIntValue() : 0);

        const auto mpe = readMerged (mpeFile);
        int bend[17], rangeSet[17] = {}, rpn[17] = {}, zone = -1;
        std::fill (std::begin (bend), std::end (bend), 8192);
        std::vector<std::pair<int, double>> sounding[17];   // key, cents
        std::vector<double> played;
        int sharedWithOther = 0, unmatched = 0, firstNote = -1;
        for (int i = 0; i < mpe.getNumEvents(); ++i)
        {
            const auto& m = mpe.getEventPointer (i)->message;
            const int ch = m.getChannel();
            const double cents = (bend[ch] - 8192) * 200.0 / 8192.0;
            if (m.isController())
            {
                if (m.getControllerNumber() == 100)
                    rpn[ch] = m.getControllerValue();
                if (m.getControllerNumber() == 6 && rpn[ch] == 6 && ch == 1)
                    zone = m.getControllerValue();
                if (m.getControllerNumber() == 6 && rpn[ch] == 0)
                    rangeSet[ch] = m.getControllerValue();
            }
            else if (m.isPitchWheel())
                bend[ch] = m.getPitchWheelValue();
            else if (m.isNoteOn())
            {
                if (firstNote < 0)
                    firstNote = i;
                EXPECT_GT (ch, 1) << "a note on the manager channel";
                for (const auto& [key, other] : sounding[ch])
                    if (std::abs (other - cents) > 0.1)
                        ++sharedWithOther;
                sounding[ch].push_back ({ m.getNoteNumber(), cents });
                played.push_back (cents);
            }
            else if (m.isNoteOff())
            {
                auto& s = sounding[ch];
                auto it = std::find_if (s.begin(), s.end(), [&] (const auto& n) { return n.first == m.getNoteNumber(); });
                if (it == s.end())
                    ++unmatched;
                else
                    s.erase (it);
            }
        }
        EXPECT_EQ (zone, c.members);
        for (int ch = 1; ch <= c.members + 1; ++ch)
            EXPECT_EQ (rangeSet[ch], 2) << "channel " << ch;
        ASSERT_EQ (played.size(), expected.size());
        for (std::size_t n = 0; n < played.size(); ++n)
            EXPECT_NEAR (played[n], expected[n], 0.1) << "note " << n;
        EXPECT_LE (sharedWithOther, reported);
        EXPECT_EQ (unmatched, 0);
        for (const auto& s : sounding)
            EXPECT_TRUE (s.empty());
    }
}

namespace
{
// The frequency of the strongest partial within 2 Hz of `around`, in one channel of a stretch of
// audio under a Blackman-Harris window: a coarse scan, then a golden-section search of the peak.
double partialNear (const float* samples, int count, double rate, double around)
{
    std::vector<double> windowed ((std::size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const double x = 6.283185307179586 * i / (count - 1);
        windowed[(std::size_t) i] = samples[i] * (0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x));
    }
    const auto power = [&] (double f) {
        double re = 0.0, im = 0.0;
        const double w = 6.283185307179586 * f / rate;
        for (int i = 0; i < count; ++i)
        {
            re += windowed[(std::size_t) i] * std::cos (w * i);
            im += windowed[(std::size_t) i] * std::sin (w * i);
        }
        return re * re + im * im;
    };
    double best = around, bestPower = -1.0;
    for (double f = around - 2.0; f <= around + 2.0; f += 0.05)
        if (const double p = power (f); p > bestPower)
        {
            bestPower = p;
            best = f;
        }
    double a = best - 0.05, b = best + 0.05;
    const double g = 0.6180339887498949;
    for (int step = 0; step < 40; ++step)
    {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (power (c) > power (d))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}
} // namespace

// The recordings sound every note at the deviation in the table: the fundamental of each of a few
// held notes of the chorale, each clear of the other voices' partials, measured in the tuned
// recording within 0.1 cent of the table's cents, and in the equal-tempered one at 0 cents.
TEST_F (ToolRun, RecordingsSoundTheTablesDeviations)
{
    const auto input = example ("chorale.mid");
    const auto wav = scratch.getChildFile ("chorale-tuned.wav");
    const auto run = runTool ({ "render", input.getFullPathName(), "--bundle", env ("TONIVAR_BUNDLE"), "--wav", wav.getFullPathName() }, scratch);
    ASSERT_EQ (run.status, 0) << run.err;
    const auto rows = tableRows (run.out);

    // Each note's end, from the input.
    struct Note
    {
        double start, end, hz;
        int cents;
    };
    std::vector<Note> notes;
    {
        auto in = readMerged (input);
        in.updateMatchedPairs();
        std::size_t row = 0;
        for (int i = 0; i < in.getNumEvents(); ++i)
            if (in.getEventPointer (i)->message.isNoteOn() && row < rows.size())
            {
                const auto& m = in.getEventPointer (i)->message;
                const int cents = rows[row++].verdict.getIntValue();
                notes.push_back ({ m.getTimeStamp(), in.getTimeOfMatchingKeyUp (i),
                                   440.0 * std::pow (2.0, (m.getNoteNumber() - 69 + cents / 100.0) / 12.0), cents });
            }
    }

    juce::WavAudioFormat format;
    const auto read = [&] (const juce::File& f) {
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (f), true));
        juce::AudioBuffer<float> audio (2, reader == nullptr ? 1 : (int) reader->lengthInSamples);
        if (reader != nullptr)
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        EXPECT_EQ (reader == nullptr ? 0 : reader->bitsPerSample, 24u);
        return audio;
    };
    const auto tuned = read (wav), equal = read (scratch.getChildFile ("chorale-equal.wav"));
    const double rate = 48000.0;

    int measured = 0, retuned = 0;
    for (const auto& n : notes)
    {
        // Held at least 0.75 s, sustaining from 0.37 s on; no other partial within 15 Hz.
        if (n.end - n.start < 0.75 || measured == 6)
            continue;
        bool clear = true;
        for (const auto& other : notes)
            if (&other != &n && other.start < n.start + 0.77 && other.end + 0.2 > n.start + 0.37)
                for (int k = 1; k <= 7; ++k)
                    clear = clear && std::abs (k * other.hz - n.hz) > 15.0;
        if (! clear)
            continue;
        SCOPED_TRACE ("note at " + juce::String (n.start, 3) + " s, " + juce::String (n.hz, 3) + " Hz");
        const auto first = (int) ((n.start + 0.37) * rate), count = (int) (0.4 * rate);
        const double equalHz = n.hz / std::pow (2.0, n.cents / 1200.0);
        const double tunedCents = 1200.0 * std::log2 (partialNear (tuned.getReadPointer (0, first), count, rate, n.hz) / equalHz);
        const double equalCents = 1200.0 * std::log2 (partialNear (equal.getReadPointer (0, first), count, rate, equalHz) / equalHz);
        EXPECT_NEAR (tunedCents, n.cents, 0.1);
        EXPECT_NEAR (equalCents, 0.0, 0.1);
        ++measured;
        retuned += n.cents != 0 ? 1 : 0;
    }
    EXPECT_GE (measured, 4);
    EXPECT_GE (retuned, 2);
}

// Outputs replace their targets only together: when the last of them cannot be written, the
// files of an earlier run stay exactly as they were, and no temporary file is left behind.
TEST_F (ToolRun, AFailedWriteLeavesEarlierOutputsAsTheyWere)
{
    const auto input = example ("leading-notes.mid").getFullPathName();
    const auto bundle = env ("TONIVAR_BUNDLE");
    const auto out = scratch.getChildFile ("out");
    const auto first = runTool ({ "render", input, "--bundle", bundle, "--out", out.getFullPathName() }, scratch);
    ASSERT_EQ (first.status, 0) << first.err;
    const auto before = out.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (before.size(), 4);
    std::map<juce::String, juce::MemoryBlock> contents;
    for (const auto& f : before)
        f.loadFileAsData (contents[f.getFileName()]);

    const auto folderInTheWay = out.getChildFile ("state");
    ASSERT_TRUE (folderInTheWay.createDirectory());
    const auto second = runTool ({ "render", input, "--bundle", bundle, "--out", out.getFullPathName(), "--param",
                                   "emotionstrength=20000", "--save-state", folderInTheWay.getFullPathName() }, scratch);
    EXPECT_EQ (second.status, 2);
    EXPECT_TRUE (second.err.contains ("state: it is a folder")) << second.err;
    EXPECT_EQ (juce::StringArray::fromLines (second.err.trimEnd()).size(), 1) << second.err;
    const auto after = out.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    EXPECT_EQ (after.size(), before.size());
    for (const auto& f : after)
    {
        SCOPED_TRACE (f.getFileName());
        juce::MemoryBlock now;
        f.loadFileAsData (now);
        EXPECT_TRUE (contents.count (f.getFileName()) == 1 && now == contents[f.getFileName()]);
    }
}

// The conventions of command-line tools: help to standard output with status 0, the version, and
// usage errors as one line on standard error with status 2.
TEST_F (ToolRun, HelpVersionAndUsageErrors)
{
    const struct
    {
        juce::StringArray args;
        int status;
        const char* out;   // what standard output starts with
        const char* err;   // what the one line on standard error contains
    } cases[] = {
        { { "--help" }, 0, "tonivar ", "" },
        { { "render", "--help" }, 0, "usage: tonivar render INPUT.mid", "" },
        { { "describe", "--help" }, 0, "usage: tonivar describe", "" },
        { { "--version" }, 0, "tonivar 1.", "" },
        { {}, 2, "", "tonivar: no command (tonivar --help lists them)" },
        { { "draw" }, 2, "", "tonivar: unknown command \"draw\"" },
        { { "render" }, 2, "", "tonivar: no input MIDI file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runTool (c.args, scratch);
        EXPECT_EQ (run.status, c.status);
        EXPECT_TRUE (run.out.startsWith (c.out)) << run.out;
        if (*c.err == 0)
        {
            EXPECT_TRUE (run.err.isEmpty()) << run.err;
        }
        else
        {
            EXPECT_TRUE (run.out.isEmpty()) << run.out;
            EXPECT_TRUE (run.err.contains (c.err)) << run.err;
            EXPECT_EQ (juce::StringArray::fromLines (run.err.trimEnd()).size(), 1) << run.err;
        }
    }
}

// A state saved with a setting renders exactly as the setting itself does.
TEST_F (ToolRun, SavedStateRendersLikeItsSettings)
{
    const auto state = scratch.getChildFile ("tonivar.state");
    const auto input = example ("leading-notes.mid").getFullPathName();
    const auto bundle = env ("TONIVAR_BUNDLE");
    const auto set = runTool ({ "render", input, "--bundle", bundle, "--param", "emotionstrength=9000",
                                "--param", "popbutton=1", "--save-state", state.getFullPathName() }, scratch);
    ASSERT_EQ (set.status, 0) << set.err;
    const auto loaded = runTool ({ "render", input, "--bundle", bundle, "--load-state", state.getFullPathName() }, scratch);
    ASSERT_EQ (loaded.status, 0) << loaded.err;
    EXPECT_EQ (loaded.out, set.out.upToLastOccurrenceOf ("\nwrote ", false, false));

    // And not like the defaults: a stronger emotion raises the leading notes further.
    const auto defaults = runTool ({ "render", input, "--bundle", bundle }, scratch);
    EXPECT_NE (loaded.out, defaults.out);
}

// The mode column follows the plug-in's own switches: the mode keyswitch (F#5, note 90) flips
// the mode of the notes after it, and the summary counts the switches.
TEST_F (ToolRun, ModeColumnFollowsTheModeKeyswitch)
{
    const auto run = runTool ({ "render", example ("keyswitches.mid").getFullPathName(), "--out",
                                scratch.getChildFile ("ks").getFullPathName(), "--bundle", env ("TONIVAR_BUNDLE") },
                              scratch);
    ASSERT_EQ (run.status, 0) << run.err;

    juce::StringArray modes, notes;
    for (const auto& line : juce::StringArray::fromLines (run.out))
    {
        auto words = juce::StringArray::fromTokens (line, " ", "");
        words.removeEmptyStrings();
        if (words.size() >= 7 && words[0].containsChar ('.') && words[0].containsOnly ("0123456789."))
        {
            notes.add (words[2]);
            modes.add (words[4]);
        }
    }
    const int keyswitch = notes.indexOf ("F#5");
    ASSERT_GT (keyswitch, 0);
    ASSERT_LT (keyswitch + 1, modes.size());
    EXPECT_NE (modes[keyswitch - 1], modes[keyswitch + 1]);
    EXPECT_TRUE (modes.contains ("melodic") && modes.contains ("harmonic"));
    EXPECT_FALSE (run.out.contains ("mode switches: 0"));
}
