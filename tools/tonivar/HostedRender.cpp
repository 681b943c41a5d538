// The host side of a rendering.
#include "HostedRender.h"

// A parameter matches by either its hashed number or the ID text itself, so the lookup works
// whichever one the hosted parameter reports. Returns null if neither matches or if the parameter
// carries no ID.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    // The plug-in's framework numbers each parameter by the hash of its ID, kept positive.
    const auto number = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    for (auto* p : plugin.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (withId->getParameterID() == number || withId->getParameterID() == id)
                return p;
    return nullptr;
}

// Reads the range from the texts the parameter shows at its two ends. "0" and "127" give 0 .. 127
// whole; "0.0" and "2.5" give 0 .. 2.5 with fractions. Text such as a switch label keeps
// PlainRange's default bounds and marks them whole.
PlainRange plainRangeOf (juce::AudioProcessorParameter& p)
{
    PlainRange r;
    const auto low = p.getText (0.0f, 32).trim(), high = p.getText (1.0f, 32).trim();
    const auto isNumber = [] (const juce::String& s) {
        return s.isNotEmpty() && s.containsOnly ("-+.0123456789") && s.containsAnyOf ("0123456789");
    };
    if (isNumber (low) && isNumber (high))
    {
        r.minimum = low.getDoubleValue();
        r.maximum = high.getDoubleValue();
        r.whole = ! low.containsChar ('.') && ! high.containsChar ('.');
    }
    else
    {
        r.whole = true;   // a switch: 0 off, 1 on
    }
    return r;
}

namespace
{
juce::String rangeText (const PlainRange& r)
{
    // Whole ranges print their bounds as integers, for example "0 .. 127 (whole numbers)".
    const auto number = [&] (double v) { return r.whole ? juce::String ((int) v) : juce::String (v); };
    return number (r.minimum) + " .. " + number (r.maximum) + (r.whole ? " (whole numbers)" : "");
}

// Maps the normalised 0..1 value back onto the plain range, returning the fallback if the plug-in
// has no such parameter. A value of 0.5 on 0 .. 127 gives 63.5, which callers round.
double plainValueOf (juce::AudioPluginInstance& plugin, const char* id, double fallback)
{
    auto* p = findParameter (plugin, id);
    if (p == nullptr)
        return fallback;
    const auto r = plainRangeOf (*p);
    return r.minimum + p->getValue() * (r.maximum - r.minimum);
}
} // namespace

bool setPlainValue (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& value,
                    juce::String& error)
{
    auto* p = findParameter (plugin, id);
    if (p == nullptr)
    {
        error = "unknown parameter \"" + id + "\" (tonivar describe lists the parameters)";
        return false;
    }
    const auto r = plainRangeOf (*p);
    const auto text = value.trim();
    // Exponent notation is accepted. Empty, non-numeric, non-finite and out-of-range text is
    // rejected, and so are fractions on a whole range: "64" on 0 .. 127 passes, "64.5" fails.
    const bool number = text.isNotEmpty() && text.containsOnly ("-+.0123456789eE")
                     && text.containsAnyOf ("0123456789") && std::isfinite (text.getDoubleValue());
    const double v = text.getDoubleValue();
    if (! number || v < r.minimum || v > r.maximum || (r.whole && v != std::floor (v)))
    {
        error = "parameter \"" + id + "\": \"" + value + "\" is not a value in its range " + rangeText (r);
        return false;
    }
    const double span = r.maximum - r.minimum;
    // Normalises back to 0..1: 64 on 0 .. 127 gives about 0.504. A zero-width range is set to 0
    // instead of dividing by zero.
    p->setValueNotifyingHost ((float) (span > 0.0 ? (v - r.minimum) / span : 0.0));
    return true;
}

// Collects the plug-in's power switch, each channel's key range (0 .. 127 when a parameter is
// missing) and the note of each keyswitch that is switched on, in the order mode, auto, reset. A
// switch counts as on at 0.5 or more.
tonivar::TuningContext tuningContextOf (juce::AudioPluginInstance& plugin)
{
    tonivar::TuningContext c;
    c.pluginOn = plainValueOf (plugin, "onoff_switch", 1.0) >= 0.5;
    for (int ch = 0; ch < 16; ++ch)
    {
        const juce::String n (ch + 1);
        c.lowKey[ch] = (int) std::lround (plainValueOf (plugin, ("midichlowrangebox" + n).toRawUTF8(), 0.0));
        c.highKey[ch] = (int) std::lround (plainValueOf (plugin, ("midichhighrangebox" + n).toRawUTF8(), 127.0));
    }
    const std::pair<const char*, const char*> keyswitches[] = {
        { "modeksonoff", "modeksnote" }, { "autoksonoff", "autoksnote" }, { "resetksonoff", "resetksnote" }
    };
    for (const auto& [enabled, note] : keyswitches)
        if (plainValueOf (plugin, enabled, 0.0) >= 0.5)
            c.keyswitchNotes.push_back ((int) std::lround (plainValueOf (plugin, note, -1.0)));
    return c;
}

int transmitterNoteOf (juce::AudioPluginInstance& plugin)
{
    return (int) std::lround (plainValueOf (plugin, "transmitternote", 127.0));
}

HostedProcessor::HostedProcessor (juce::AudioPluginInstance& p, double rate, int size, const tonivar::TuningContext& context)
    : plugin (p), sampleRate (rate), blockSize (size), audio (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), size),
      keyswitchNotes (context.keyswitchNotes)
{
    melodic = findParameter (plugin, "melodicactive");
    // The plug-in reads its transport from this object through getPosition, so the destructor
    // detaches it again before the object goes.
    plugin.setPlayHead (this);
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, blockSize);
    // Reading the modes here makes mode() valid before the first block.
    readModes();
}

HostedProcessor::~HostedProcessor()
{
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostedProcessor::getPosition() const
{
    // The transport plays from 0, one block further at every block.
    PositionInfo info;
    const auto samples = currentBlock * (std::int64_t) blockSize;
    info.setIsPlaying (true);
    info.setTimeInSamples (samples);
    info.setTimeInSeconds ((double) samples / sampleRate);
    return info;
}

void HostedProcessor::processBlock (std::int64_t blockIndex, const std::vector<tonivar::BlockEvent>& in,
                                    std::vector<tonivar::BlockEvent>& out)
{
    // Set first so that getPosition reports this block's start while the plug-in processes it.
    currentBlock = blockIndex;
    midi.clear();
    for (const auto& e : in)
        midi.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
    // The audio is silent each block. The plug-in rewrites the MIDI buffer in place, and what it
    // leaves there becomes the output events.
    audio.clear();
    plugin.processBlock (audio, midi);

    // The state is only read after a block that could have switched modes; other blocks keep the
    // last value.
    if (modeMayChange (in))
        readModes();

    for (const auto m : midi)
    {
        tonivar::BlockEvent e;
        e.position = m.samplePosition;
        e.bytes.assign (m.data, m.data + m.numBytes);
        out.push_back (std::move (e));
    }
}

int HostedProcessor::mode() const
{
    return modeAfterBlock;
}

bool HostedProcessor::modeMayChange (const std::vector<tonivar::BlockEvent>& in) const
{
    // A note-on has status 0x9n and velocity above zero. In automatic mode any note-on may change
    // the mode; otherwise only one on a keyswitch note can.
    for (const auto& e : in)
        if (e.bytes.size() >= 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0
            && (automatic || std::find (keyswitchNotes.begin(), keyswitchNotes.end(), e.bytes[1]) != keyswitchNotes.end()))
            return true;
    return false;
}

void HostedProcessor::readModes()
{
    // The plug-in switches modes on the audio thread (mode keyswitch, automatic mode, the auto
    // keyswitch); a VST3 host learns of that only asynchronously, so the modes are read from the
    // plug-in's saved state instead: "melodicactive" and "automodeactive" are the bytes at offsets
    // 169 and 170 of its 185-byte state.
    constexpr int melodicActiveOffset = 169, autoModeActiveOffset = 170;
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            juce::MemoryBlock ours;
            if (ours.fromBase64Encoding (component->getAllSubText()) && ours.getSize() > (size_t) autoModeActiveOffset)
            {
                modeAfterBlock = ours[melodicActiveOffset] != 0 ? 1 : 0;
                automatic = ours[autoModeActiveOffset] != 0;
                return;
            }
        }
    // If the state cannot be read, the mode comes from the melodicactive parameter, or is -1 when
    // there is no such parameter.
    modeAfterBlock = melodic == nullptr ? -1 : (melodic->getValue() >= 0.5f ? 1 : 0);
    automatic = true;   // unknown: read after every block with a note-on
}
