// The MPE file.
#include "MpeExport.h"

#include <algorithm>
#include <cstdio>

namespace tonivar
{
// Twice the peak, clamped to at least 1 and at most MpeConverter::maxMemberChannels: a peak of 3
// notes gives 6 channels, and a stream with no notes still gets 1.
int memberChannelsFor (int mostNotesAtOnce)
{
    return std::clamp (2 * mostNotesAtOnce, 1, MpeConverter::maxMemberChannels);
}

namespace
{
// Both 0x80 and 0x90 messages count, so a note-on of velocity 0 is seen here too. Messages on the
// transmitter note are left out, so they never count as sounding notes.
bool isNote (const MidiEvent& e, int transmitterNote)
{
    return e.isChannelMessage() && e.bytes.size() >= 3 && (e.status() == 0x80 || e.status() == 0x90)
        && e.bytes[1] != transmitterNote;
}

// The most notes sounding at once: note-ons less the note-offs that end one.
int mostNotesAtOnce (const std::vector<MidiEvent>& stream, int transmitterNote)
{
    // One counter per channel and key, so repeated note-ons of one key are each counted. A
    // note-off with nothing held on its key does not lower the count.
    std::vector<int> held (16 * 128, 0);
    int sounding = 0, most = 0;
    for (const auto& e : stream)
    {
        if (! isNote (e, transmitterNote))
            continue;
        // Channel 2, note 60 gives index (2 - 1) * 128 + 60 = 188.
        auto& count = held[(std::size_t) ((e.channel() - 1) * 128 + e.bytes[1])];
        // A 0x90 message of velocity 0 fails isNoteOn and takes the note-off branch.
        if (e.isNoteOn())
        {
            ++count;
            most = std::max (most, ++sounding);
        }
        else if (count > 0)
        {
            --count;
            --sounding;
        }
    }
    return most;
}

// Only the tick and the bytes are set; the track stays 0 and the event is not meta.
MidiEvent eventOf (std::uint64_t tick, const MpeMessage& m)
{
    MidiEvent e;
    e.tick = tick;
    e.bytes.assign (m.bytes, m.bytes + m.size);
    return e;
}
} // namespace

MpeExport exportMpe (const std::vector<MidiEvent>& stream, const std::vector<MidiEvent>& meta, int transmitterNote,
                     const std::vector<int>& keyswitchNotes)
{
    MpeExport result;
    result.mostNotesAtOnce = mostNotesAtOnce (stream, transmitterNote);
    result.memberChannels = memberChannelsFor (result.mostNotesAtOnce);

    MpeSettings settings { result.memberChannels, transmitterNote };
    // Marked known even when the list is empty, so no enabled keyswitch is a real answer rather
    // than an unknown one.
    settings.keyswitchNotesKnown = true;   // none enabled is known too
    for (const int note : keyswitchNotes)
        settings.addKeyswitchNote (note);
    MpeConverter converter (settings);
    MpeMessage setup[MpeConverter::maxSetupMessages];
    // setupCount is how many entries of `setup` the converter filled.
    const int setupCount = converter.setupMessages (setup, MpeConverter::maxSetupMessages);

    // The set-up goes at the start, after any system-exclusive message there (a synth's reset would
    // undo it), before the first channel message.
    result.events = meta;
    // Makes sure the set-up is inserted exactly once, whether inside the loop or after it.
    bool setUp = false;
    const auto setUpZone = [&] {
        for (int i = 0; i < setupCount; ++i)
            result.events.push_back (eventOf (0, setup[i]));
        setUp = true;
    };
    for (const auto& e : stream)
    {
        // System-exclusive messages at tick 0 are passed on before this fires, so they land ahead
        // of the set-up.
        if (! setUp && (e.tick > 0 || e.isChannelMessage()))
            setUpZone();
        // The converter keeps state from one call to the next, so every event goes through it in
        // stream order.
        const auto out = converter.process (e.bytes.data(), (int) e.bytes.size());
        if (out.passOn)
        {
            result.events.push_back (e);
            continue;
        }
        // The converter's messages replace the event and take its tick.
        for (int i = 0; i < out.count; ++i)
            result.events.push_back (eventOf (e.tick, out.messages[i]));
        if (out.shared || out.cut)
            result.shared.push_back ({ e.tick, out.sharing, out.cut });
    }
    // Covers an empty stream, or one with nothing but tick-0 non-channel messages.
    if (! setUp)
        setUpZone();
    // A stable sort on tick alone keeps insertion order within a tick: the events of `meta` first,
    // then whatever the stream loop added.
    std::stable_sort (result.events.begin(), result.events.end(),
                      [] (const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    return result;
}

std::string formatMpeSummary (const MpeExport& mpe, const TempoMap& tempo)
{
    char line[256];
    std::string out;
    std::snprintf (line, sizeof line,
                   "MPE: lower zone, %d member channel%s (MIDI channels 2 to %d) for at most %d notes at once, "
                   "pitch-bend range %d semitones\n",
                   mpe.memberChannels, mpe.memberChannels == 1 ? "" : "s", mpe.memberChannels + 1, mpe.mostNotesAtOnce,
                   MpeConverter::bendRangeSemitones);
    out += line;
    if (mpe.shared.empty())
    {
        out += "every note on a member channel of its own\n";
        return out;
    }
    std::snprintf (line, sizeof line, "%zu notes found every member channel busy:\n", mpe.shared.size());
    out += line;
    for (const auto& s : mpe.shared)
    {
        const auto& h = s.sharing;
        // A cut takes precedence. Otherwise, equal cents on both notes means neither had to
        // change.
        const char* consequence = s.cut ? "which was ended to make room"
                                : h.sharedCents == h.cents ? "both in tune" : "which is retuned with it";
        // snprintf cuts off anything past the 256-byte buffer. Times come from the tempo map, so
        // they are in seconds.
        std::snprintf (line, sizeof line, "%12.3f  ch %2d  %-4s %+d cents: member channel %d, shared with %s (ch %d, %+d cents), %s\n",
                       tempo.secondsAt (s.tick), h.channel, noteName (h.note).c_str(), h.cents, h.memberChannel,
                       noteName (h.sharedNote).c_str(), h.sharedChannel, h.sharedCents, consequence);
        out += line;
    }
    return out;
}
} // namespace tonivar
