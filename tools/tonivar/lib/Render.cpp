// Rendering through a block processor and tracing the output back to the input.
#include "Render.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tonivar
{
namespace
{
bool isNoteMessage (const std::vector<std::uint8_t>& b)
{
    return b.size() >= 3 && ((b[0] & 0xF0) == 0x80 || (b[0] & 0xF0) == 0x90);
}

bool isTransmitterOn (const std::vector<std::uint8_t>& b, int transmitterNote)
{
    return b.size() >= 3 && (b[0] & 0xF0) == 0x90 && b[1] == transmitterNote && b[2] > 0;
}

// The closing half of a transmitter message: the note-on with velocity 0, which VST3 carries as a
// note-off and a host therefore delivers as one.
bool isTransmitterClose (const std::vector<std::uint8_t>& b, int transmitterNote)
{
    return b.size() >= 3 && b[1] == transmitterNote
        && ((b[0] & 0xF0) == 0x80 || ((b[0] & 0xF0) == 0x90 && b[2] == 0));
}

struct InputRef
{
    std::size_t fileIndex;
    BlockEvent event;
};
} // namespace

std::vector<TransmitterToken> tokenise (const std::vector<BlockEvent>& out, const std::vector<int>& indices,
                                        int transmitterNote)
{
    // First the pairs: a transmitter note-on with a velocity, directly followed by the same note-on
    // on the same channel with velocity 0 (or a note-off).
    std::vector<TransmitterToken> singles;
    for (std::size_t i = 0; i < indices.size(); ++i)
    {
        const auto& a = out[(std::size_t) indices[i]].bytes;
        TransmitterToken t;
        t.events.push_back (indices[i]);
        if (isTransmitterOn (a, transmitterNote) && i + 1 < indices.size())
        {
            const auto& b = out[(std::size_t) indices[i + 1]].bytes;
            if (isTransmitterClose (b, transmitterNote) && (b[0] & 0x0F) == (a[0] & 0x0F))
            {
                t.kind = TransmitterToken::tuning;
                t.channel = (a[0] & 0x0F) + 1;
                t.velocity = a[2];
                t.events.push_back (indices[++i]);
            }
        }
        singles.push_back (std::move (t));
    }

    // Then sixteen pairs on channels 1 to 16 with one velocity make a broadcast.
    std::vector<TransmitterToken> tokens;
    for (std::size_t i = 0; i < singles.size(); ++i)
    {
        bool broadcast = i + 16 <= singles.size();
        for (std::size_t c = 0; broadcast && c < 16; ++c)
            broadcast = singles[i + c].kind == TransmitterToken::tuning && singles[i + c].channel == (int) c + 1
                     && singles[i + c].velocity == singles[i].velocity;
        if (! broadcast)
        {
            tokens.push_back (singles[i]);
            continue;
        }
        TransmitterToken b;
        b.kind = TransmitterToken::broadcast;
        b.velocity = singles[i].velocity;
        for (std::size_t c = 0; c < 16; ++c)
            b.events.insert (b.events.end(), singles[i + c].events.begin(), singles[i + c].events.end());
        tokens.push_back (std::move (b));
        i += 15;
    }
    return tokens;
}

Rendering render (const MidiFile& file, const RenderSettings& settings, BlockProcessor& processor,
                  const ControlNotePredicate& isControlNote, const std::function<void (double)>& progress)
{
    const double rate = settings.sampleRate;
    const int blockSize = std::max (1, settings.blockSize);
    const int transmitter = settings.transmitterNote;

    // Every input event that goes to the plug-in, grouped by block. Meta events stay in the file.
    std::map<std::int64_t, std::vector<InputRef>> byBlock;
    std::int64_t lastSample = 0;
    for (std::size_t i = 0; i < file.events.size(); ++i)
    {
        const auto& e = file.events[i];
        if (e.isMeta)
            continue;
        const auto sample = (std::int64_t) std::llround (file.tempo.secondsAt (e.tick) * rate);
        lastSample = std::max (lastSample, sample);
        byBlock[sample / blockSize].push_back ({ i, { (int) (sample % blockSize), e.bytes } });
    }
    double endSeconds = 0.0;
    if (! file.events.empty())
        endSeconds = file.tempo.secondsAt (file.events.back().tick);
    const std::int64_t blockCount = (lastSample + (std::int64_t) std::ceil (settings.tailSeconds * rate)) / blockSize + 1;

    // What each input event caused, and where its note result is.
    std::vector<std::vector<BlockEvent>> caused (file.events.size());
    std::vector<bool> passed (file.events.size(), false);
    std::vector<int> noteOf (file.events.size(), -1);
    std::vector<std::pair<std::uint64_t, BlockEvent>> untraced;   // output nothing explains

    Rendering result;
    for (std::size_t i = 0; i < file.events.size(); ++i)
    {
        const auto& e = file.events[i];
        if (! e.isNoteOn())
            continue;
        NoteResult n;
        n.tick = e.tick;
        n.seconds = file.tempo.secondsAt (e.tick);
        n.endSeconds = endSeconds;
        n.channel = e.channel();
        n.note = e.bytes[1];
        n.velocity = e.bytes[2];
        noteOf[i] = (int) result.notes.size();
        result.notes.push_back (n);
    }
    // Note lengths: each note-off ends the earliest open note of its key on its channel.
    {
        std::map<int, std::vector<int>> open;
        for (std::size_t i = 0; i < file.events.size(); ++i)
        {
            const auto& e = file.events[i];
            const int key = e.isChannelMessage() && e.bytes.size() >= 3 ? e.channel() * 128 + e.bytes[1] : -1;
            if (e.isNoteOn())
                open[key].push_back (noteOf[i]);
            else if (e.isNoteOff() && ! open[key].empty())
            {
                result.notes[(std::size_t) open[key].front()].endSeconds = file.tempo.secondsAt (e.tick);
                open[key].erase (open[key].begin());
            }
        }
    }

    std::vector<BlockEvent> in, out;
    const std::vector<InputRef> none;
    for (std::int64_t block = 0; block < blockCount; ++block)
    {
        auto found = byBlock.find (block);
        const auto& refs = found != byBlock.end() ? found->second : none;
        in.clear();
        for (const auto& r : refs)
            in.push_back (r.event);
        out.clear();
        processor.processBlock (block, in, out);
        const int mode = processor.mode();

        const auto tickOfPosition = [&] (int position) {
            for (const auto& r : refs)
                if (r.event.position == position)
                    return file.events[r.fileIndex].tick;
            return file.tempo.tickAt ((double) (block * blockSize + position) / rate);
        };

        // Other messages may be moved within the block by the host: matched by content, in order.
        std::vector<bool> used (refs.size(), false);
        std::map<int, std::vector<int>> notesAt;   // note messages of the output by position
        for (int o = 0; o < (int) out.size(); ++o)
        {
            if (isNoteMessage (out[(std::size_t) o].bytes))
            {
                notesAt[out[(std::size_t) o].position].push_back (o);
                continue;
            }
            bool matched = false;
            for (std::size_t r = 0; r < refs.size() && ! matched; ++r)
                if (! used[r] && ! isNoteMessage (refs[r].event.bytes) && refs[r].event.bytes == out[(std::size_t) o].bytes)
                {
                    used[r] = matched = true;
                    caused[refs[r].fileIndex].push_back (out[(std::size_t) o]);
                    passed[refs[r].fileIndex] = true;
                }
            if (! matched)
                untraced.push_back ({ tickOfPosition (out[(std::size_t) o].position), out[(std::size_t) o] });
        }

        // Note messages stay at the position of the note that caused them: per position, each input
        // note event takes the broadcasts before it, its own tuning message and its own copy.
        for (const auto& [position, indices] : notesAt)
        {
            const auto tokens = tokenise (out, indices, transmitter);
            std::size_t t = 0;
            const auto take = [&] (std::size_t fileIndex) {
                for (int o : tokens[t].events)
                    caused[fileIndex].push_back (out[(std::size_t) o]);
                ++t;
            };

            std::size_t lastNote = file.events.size();
            for (const auto& r : refs)
            {
                if (r.event.position != position || ! isNoteMessage (r.event.bytes))
                    continue;
                const auto& e = file.events[r.fileIndex];
                lastNote = r.fileIndex;
                while (t < tokens.size() && tokens[t].kind == TransmitterToken::broadcast)
                {
                    if (noteOf[r.fileIndex] >= 0 && tokens[t].velocity == 63)
                        result.notes[(std::size_t) noteOf[r.fileIndex]].neutralBroadcast = true;
                    take (r.fileIndex);
                }
                if (e.isNoteOn() && e.bytes[1] != transmitter && t < tokens.size()
                    && tokens[t].kind == TransmitterToken::tuning && tokens[t].channel == e.channel())
                {
                    result.notes[(std::size_t) noteOf[r.fileIndex]].wireVelocity = tokens[t].velocity;
                    take (r.fileIndex);
                }
                if (t < tokens.size() && tokens[t].kind == TransmitterToken::other
                    && out[(std::size_t) tokens[t].events[0]].bytes == e.bytes)
                {
                    passed[r.fileIndex] = true;
                    take (r.fileIndex);
                }
                if (noteOf[r.fileIndex] >= 0)
                    result.notes[(std::size_t) noteOf[r.fileIndex]].mode = mode;
            }
            for (; t < tokens.size(); ++t)
                for (int o : tokens[t].events)
                {
                    if (lastNote < file.events.size())
                        caused[lastNote].push_back (out[(std::size_t) o]);
                    else
                        untraced.push_back ({ tickOfPosition (position), out[(std::size_t) o] });
                }
        }
        for (const auto& r : refs)
            if (noteOf[r.fileIndex] >= 0 && result.notes[(std::size_t) noteOf[r.fileIndex]].mode < 0)
                result.notes[(std::size_t) noteOf[r.fileIndex]].mode = mode;

        if (progress)
            progress ((double) (block + 1) / (double) blockCount);
    }
    result.blocks = blockCount;

    // The output in time order: at one tick, events in the order of the input events that caused
    // them; untraced events after the traced ones of their tick.
    const auto emit = [] (std::vector<MidiEvent>& into, std::uint64_t tick, const std::vector<std::uint8_t>& bytes) {
        MidiEvent m;
        m.tick = tick;
        m.bytes = bytes;
        into.push_back (std::move (m));
    };
    for (std::size_t i = 0; i < file.events.size(); ++i)
    {
        const auto& e = file.events[i];
        const bool control = e.isChannelMessage() && e.bytes.size() >= 3 && isNoteMessage (e.bytes)
                          && isControlNote && isControlNote (e.bytes[1]);
        for (const auto& c : caused[i])
        {
            emit (result.output, e.tick, c.bytes);
            emit (result.withNotes, e.tick, c.bytes);
            // A keyswitch note's own tuning message retunes nothing an instrument plays.
            const bool ownTuning = control && e.isNoteOn() && c.bytes.size() >= 3 && (c.bytes[0] & 0xF0) == 0x90
                                && c.bytes[1] == transmitter && (c.bytes[0] & 0x0F) == (e.bytes[0] & 0x0F);
            if (! ownTuning && ! (control && c.bytes == e.bytes))
                emit (result.instrumentInput, e.tick, c.bytes);
        }
        // Notes the plug-in withholds reach the instrument directly, right after their tuning.
        if (! e.isMeta && ! passed[i] && isNoteMessage (e.bytes) && e.bytes[1] != transmitter)
        {
            emit (result.withNotes, e.tick, e.bytes);
            if (! control)
                emit (result.instrumentInput, e.tick, e.bytes);
        }
    }
    for (const auto& [tick, event] : untraced)
    {
        emit (result.output, tick, event.bytes);
        emit (result.instrumentInput, tick, event.bytes);
        emit (result.withNotes, tick, event.bytes);
    }
    const auto byTick = [] (const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; };
    std::stable_sort (result.output.begin(), result.output.end(), byTick);
    std::stable_sort (result.instrumentInput.begin(), result.instrumentInput.end(), byTick);
    std::stable_sort (result.withNotes.begin(), result.withNotes.end(), byTick);
    return result;
}
} // namespace tonivar
