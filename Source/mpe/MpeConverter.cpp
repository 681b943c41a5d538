// The transmitter protocol turned into MPE.
#include "MpeConverter.h"

#include <cmath>

namespace tonivar
{
namespace
{
constexpr std::uint8_t noteOffStatus = 0x80, noteOnStatus = 0x90, polyPressureStatus = 0xA0, controllerStatus = 0xB0,
                       programStatus = 0xC0, channelPressureStatus = 0xD0, pitchBendStatus = 0xE0;
constexpr std::uint8_t modulationWheel = 1, sustainPedal = 64, allSoundOff = 120, allNotesOff = 123;
constexpr int managerChannel = 0;    // MIDI channel 1
constexpr int keyswitchVelocity = 47;
constexpr int lowestTuningVelocity = 8;   // 1 ... 7 are stretch messages
constexpr int centreVelocity = 63;        // 0 cents

// A member channel's index (0 ... 14) as the channel nibble of its status byte (channels 2 ... 16).
constexpr std::uint8_t memberNibble (int index)
{
    return (std::uint8_t) (index + 1);
}

constexpr int clamped (int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}
} // namespace

MpeConverter::MpeConverter (const MpeSettings& s)
{
    configure (s);
    reset();
}

void MpeConverter::configure (const MpeSettings& s)
{
    settings = s;
    members = clamped (s.memberChannels, 1, maxMemberChannels);
    range = clamped (s.bendRangeSemitones, 1, maxBendRangeSemitones);
}

int MpeConverter::endAllNotes (MpeMessage* out, int capacity)
{
    int n = 0;
    for (HeldNote* h = oldestHeld (-1, -1); h != nullptr; h = oldestHeld (-1, -1))
    {
        if (n < capacity)
            out[n++] = MpeMessage { { (std::uint8_t) (noteOffStatus | memberNibble (h->member)), h->note, 0 }, 3 };
        endHeld (*h);
    }
    for (auto& h : held)
        h = HeldNote {};
    for (auto& m : member)
        m.held = 0;
    return n;
}

void MpeConverter::reset()
{
    for (int c = 0; c < 16; ++c)
    {
        pendingCents[c] = 0;
        pendingKeyswitch[c] = false;
    }
    for (auto& m : member)
        m = Member {};
    for (auto& h : held)
        h = HeldNote {};
    clock = 0;
}

int MpeConverter::pitchBendFor (double cents, int rangeSemitones)
{
    const long steps = std::lround (cents * 8192.0 / (100.0 * rangeSemitones));
    const long bend = 8192 + steps;
    return (int) (bend < 0 ? 0 : bend > 16383 ? 16383 : bend);
}

double MpeConverter::centsOfPitchBend (int bend, int rangeSemitones)
{
    return (bend - 8192) * (100.0 * rangeSemitones) / 8192.0;
}

int MpeConverter::setupMessages (MpeMessage* out, int capacity) const
{
    int n = 0;
    const auto put = [&] (int channel, std::uint8_t controller, std::uint8_t value) {
        if (n < capacity)
            out[n++] = MpeMessage { { (std::uint8_t) (controllerStatus | channel), controller, value }, 3 };
    };
    const auto registeredParameter = [&] (int channel, std::uint8_t number, std::uint8_t msb, int lsb) {
        put (channel, 101, 0);        // registered parameter number, MSB
        put (channel, 100, number);   // and LSB
        put (channel, 6, msb);        // data entry
        if (lsb >= 0)
            put (channel, 38, (std::uint8_t) lsb);
        put (channel, 101, 127);      // the null parameter: later data entries change nothing
        put (channel, 100, 127);
    };
    // The MPE configuration message: a lower zone with this many member channels.
    registeredParameter (managerChannel, 6, (std::uint8_t) members, -1);
    registeredParameter (managerChannel, 0, (std::uint8_t) managerBendRangeSemitones, 0);
    for (int m = 0; m < members; ++m)
        registeredParameter (memberNibble (m), 0, (std::uint8_t) range, 0);
    return n;
}

void MpeConverter::add (Output& out, std::uint8_t status, std::uint8_t a, std::uint8_t b, std::uint8_t size)
{
    if (out.count < maxOutput)
        out.messages[out.count++] = MpeMessage { { status, a, b }, size };
}

MpeConverter::Output MpeConverter::process (const std::uint8_t* bytes, int size)
{
    Output out;
    if (size < 2 || bytes[0] < 0x80 || bytes[0] >= 0xF0)
    {
        out.passOn = true;
        return out;
    }
    const std::uint8_t status = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    const bool oneDataByte = status == programStatus || status == channelPressureStatus;
    if (! oneDataByte && size < 3)
    {
        out.passOn = true;
        return out;
    }

    const bool noteMessage = status == noteOnStatus || status == noteOffStatus;
    if (noteMessage && bytes[1] == settings.transmitterNote)
    {
        // A transmitter message: its opening half sets the next note's deviation on this channel.
        const int velocity = status == noteOnStatus ? bytes[2] : 0;
        if (velocity == keyswitchVelocity)
        {
            pendingKeyswitch[channel] = true;
            pendingCents[channel] = 0;
        }
        else if (velocity >= lowestTuningVelocity)
        {
            pendingKeyswitch[channel] = false;
            pendingCents[channel] = velocity - centreVelocity;
        }
        return out;
    }

    switch (status)
    {
        case noteOnStatus:
            if (bytes[2] > 0)
                noteOn (channel, bytes[1], bytes[2], out);
            else
                noteOff (bytes, out);
            break;
        case noteOffStatus:
            noteOff (bytes, out);
            break;
        case polyPressureStatus:
            if (auto* h = findHeld (channel, bytes[1]); h != nullptr && ! h->silent)
                add (out, (std::uint8_t) (polyPressureStatus | memberNibble (h->member)), bytes[1], bytes[2]);
            break;
        case controllerStatus:
            if (! goesToManager (status, bytes[1]))
            {
                out.passOn = true;
                break;
            }
            add (out, controllerStatus | managerChannel, bytes[1], bytes[2]);
            if (bytes[1] == allSoundOff || bytes[1] == allNotesOff)
            {
                for (int m = 0; m < members; ++m)
                    add (out, (std::uint8_t) (controllerStatus | memberNibble (m)), bytes[1], bytes[2]);
                for (auto& h : held)
                    if (h.used)
                        endHeld (h);
            }
            break;
        default:   // program change, channel pressure, pitch bend: the whole instrument's
            if (! goesToManager (status, bytes[1]))
            {
                out.passOn = true;
                break;
            }
            add (out, (std::uint8_t) (status | managerChannel), bytes[1], oneDataByte ? 0 : bytes[2], oneDataByte ? 2 : 3);
            break;
    }
    return out;
}

bool MpeConverter::goesToManager (std::uint8_t status, std::uint8_t controller) const
{
    if (settings.toManager == MpeSettings::ToManager::wholeInstrument || status == pitchBendStatus || status == channelPressureStatus)
        return true;
    return status == controllerStatus
        && (controller == modulationWheel || controller == sustainPedal || controller == allSoundOff || controller == allNotesOff);
}

void MpeConverter::noteOn (int channel, int note, int velocity, Output& out)
{
    int cents = pendingKeyswitch[channel] ? 0 : pendingCents[channel];
    bool keyswitch = pendingKeyswitch[channel];
    if (settings.keyswitchNotesKnown)
    {
        keyswitch = settings.isKeyswitchNote (note);
        if (keyswitch)
            cents = 0;
        else if (pendingKeyswitch[channel])
            cents = keyswitchVelocity - centreVelocity;
    }
    pendingKeyswitch[channel] = false;
    pendingCents[channel] = 0;

    // Room for one more note: when every record is taken, the oldest note ends here.
    HeldNote* slot = nullptr;
    HeldNote* oldest = nullptr;
    for (auto& h : held)
    {
        if (! h.used)
        {
            slot = &h;
            break;
        }
        if (oldest == nullptr || h.startedAt < oldest->startedAt)
            oldest = &h;
    }
    if (slot == nullptr)
    {
        if (! oldest->silent)
        {
            add (out, (std::uint8_t) (noteOffStatus | memberNibble (oldest->member)), oldest->note, 0);
            out.cut = true;
            out.sharing = MpeSharing { oldest->member + 2, channel + 1, note, cents, oldest->channel + 1, oldest->note, oldest->cents };
        }
        endHeld (*oldest);
        slot = oldest;
    }

    // A dropped keyswitch note leaves nothing but the wait for its note-off.
    if (keyswitch && settings.dropKeyswitchNotes)
    {
        *slot = HeldNote { true, (std::uint8_t) channel, (std::uint8_t) note, 0, 0, ++clock, true };
        return;
    }

    const int m = chooseMember (channel, note, cents, out);
    const int bend = pitchBendFor (cents, range);
    add (out, (std::uint8_t) (pitchBendStatus | memberNibble (m)), (std::uint8_t) (bend & 0x7F), (std::uint8_t) (bend >> 7));
    add (out, (std::uint8_t) (noteOnStatus | memberNibble (m)), (std::uint8_t) note, (std::uint8_t) velocity);

    // Notes already sounding on the channel now sound at this deviation too.
    for (auto& h : held)
        if (h.used && ! h.silent && h.member == m)
            h.cents = cents;
    *slot = HeldNote { true, (std::uint8_t) channel, (std::uint8_t) note, (std::uint8_t) m, cents, ++clock, false };
    ++member[m].held;
    member[m].cents = cents;
}

int MpeConverter::chooseMember (int channel, int note, int cents, Output& out)
{
    // A free member channel: the one released longest ago, so that a note still ringing out after
    // its note-off keeps its pitch as long as possible.
    int best = -1;
    for (int m = 0; m < members; ++m)
        if (member[m].held == 0 && (best < 0 || member[m].releasedAt < member[best].releasedAt))
            best = m;
    if (best >= 0)
        return best;

    // Every member channel is busy and holds one note at least: the oldest sounding note ends and
    // the new note takes its channel.
    if (settings.stealWhenFull)
    {
        HeldNote* oldest = oldestHeld (-1, -1);
        add (out, (std::uint8_t) (noteOffStatus | memberNibble (oldest->member)), oldest->note, 0);
        out.cut = true;
        out.sharing = MpeSharing { oldest->member + 2, channel + 1, note, cents, oldest->channel + 1, oldest->note, oldest->cents };
        best = oldest->member;
        endHeld (*oldest);
        return best;
    }

    // Every member channel is busy. Sharing one whose notes have the same deviation keeps every
    // note in tune; otherwise the oldest sounding note shares its channel and is retuned with it.
    const auto holdsNote = [&] (int m) {
        for (const auto& h : held)
            if (h.used && ! h.silent && h.member == m && h.note == note)
                return true;
        return false;
    };
    for (int m = 0; m < members; ++m)
        if (member[m].cents == cents && ! holdsNote (m) && (best < 0 || member[m].held < member[best].held))
            best = m;
    HeldNote* shared = nullptr;
    if (best >= 0)
        shared = oldestHeld (best, -1);
    else
    {
        shared = oldestHeld (-1, note);
        if (shared == nullptr)
            shared = oldestHeld (-1, -1);
        best = shared->member;
    }
    out.shared = true;
    out.sharing = MpeSharing { best + 2, channel + 1, note, cents, shared->channel + 1, shared->note, shared->cents };
    return best;
}

MpeConverter::HeldNote* MpeConverter::findHeld (int channel, int note)
{
    HeldNote* found = nullptr;
    for (auto& h : held)
        if (h.used && h.channel == channel && h.note == note && (found == nullptr || h.startedAt < found->startedAt))
            found = &h;
    return found;
}

// The oldest note sounding on a member channel (or on any, for -1), leaving out the member
// channels that hold `avoidNote` (-1: none left out).
MpeConverter::HeldNote* MpeConverter::oldestHeld (int m, int avoidNote)
{
    HeldNote* found = nullptr;
    for (auto& h : held)
    {
        if (! h.used || h.silent || (m >= 0 && h.member != m))
            continue;
        bool avoid = false;
        if (avoidNote >= 0)
            for (const auto& other : held)
                avoid = avoid || (other.used && ! other.silent && other.member == h.member && other.note == avoidNote);
        if (! avoid && (found == nullptr || h.startedAt < found->startedAt))
            found = &h;
    }
    return found;
}

void MpeConverter::noteOff (const std::uint8_t* bytes, Output& out)
{
    auto* h = findHeld (bytes[0] & 0x0F, bytes[1]);
    if (h == nullptr)
        return;   // no note of ours to end
    if (h->silent)
    {
        h->used = false;   // a dropped keyswitch note's note-off goes with it
        return;
    }
    add (out, (std::uint8_t) ((bytes[0] & 0xF0) | memberNibble (h->member)), bytes[1], bytes[2]);
    endHeld (*h);
}

void MpeConverter::endHeld (HeldNote& h)
{
    h.used = false;
    if (h.silent)
        return;
    if (--member[h.member].held == 0)
        member[h.member].releasedAt = ++clock;
}
} // namespace tonivar
