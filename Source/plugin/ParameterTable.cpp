// The parameter table and the typed pointers created from it.
#include "ParameterTable.h"

#include <cmath>

namespace
{
// Gives a switch the range 0 to 1 with a default of exactly 1 or 0; createAndAddTo later reads a
// default of 0.5 or more as on.
ParameterDeclaration boolean (const char* id, const char* name, bool on)
{
    return { id, name, ParameterKind::Bool, 0.0f, 1.0f, on ? 1.0f : 0.0f };
}

// Whole numbers travel through the float fields of the declaration and are cast back with (int) in
// createAndAddTo. Every bound used here, up to 20000, is exact in a float, so nothing is lost on
// the way.
ParameterDeclaration whole (const char* id, const char* name, int lo, int hi, int def)
{
    return { id, name, ParameterKind::Int, (float) lo, (float) hi, (float) def };
}

// The framework's linear range in steps of 0.01 (values shown with two decimals), snapped in double
// precision: the framework's own single-precision snap lands one float step beside some values on
// the grid (0.2 became 0.19999999), so a saved 0.2 would not come back as 0.2.
juce::NormalisableRange<float> hundredthsRange (float lo, float hi)
{
    // The first two lambdas are the plain linear mapping in both directions. Only the third, the
    // snap, differs from the framework's default.
    juce::NormalisableRange<float> range (
        lo, hi,
        [] (float start, float end, float proportion) { return start + (end - start) * proportion; },
        [] (float start, float end, float value) { return (value - start) / (end - start); },
        [] (float start, float end, float value)
        {
            if (! (value > start))   // below the range, or not a number
                return start;
            // Example, resettime with start 0.1f and value 0.2f: (0.2f - 0.1f) / 0.01 is about
            // 10.0000001, adding 0.5 and flooring gives 10, and 0.1f + 0.1 in double casts to the
            // float nearest 0.2. For autotime, 150.004 gives floor(5000.9) = 5000 steps, which is
            // 150.0.
            const double snapped = (double) start + 0.01 * std::floor (((double) value - start) / 0.01 + 0.5);
            // A value that snaps to the end or beyond returns the end itself, so the maximum is
            // reached exactly and never exceeded.
            return snapped >= (double) end ? end : (float) snapped;
        });
    // Stored as the range's step for anything that reads it. The snapping itself goes through the
    // third lambda above.
    range.interval = 0.01f;
    return range;
}

ParameterDeclaration continuous (const char* id, const char* name, float lo, float hi, float def)
{
    return { id, name, ParameterKind::Float, lo, hi, def };
}

// Each index is assigned one row. The loop below fills the 48 channel rows between the named
// entries.
std::array<ParameterDeclaration, Param::count> buildTable()
{
    std::array<ParameterDeclaration, Param::count> t;
    t[Param::onoff_switch] = boolean ("onoff_switch", "1. On/Off Switch", true);
    t[Param::keyswitch_section] = boolean ("keyswitch_section", "Keyswitch Section", false);
    t[Param::resettime] = continuous ("resettime", "3. Reset Time", 0.1f, 1.0f, 0.2f);
    t[Param::automodeactive] = boolean ("automodeactive", "4. Auto Mode On/Off", true);
    t[Param::stretchactive] = boolean ("stretchactive", "7. Stretch On/Off", false);
    t[Param::autotime] = continuous ("autotime", "5. Auto Speed", 100.0f, 200.0f, 150.0f);
    t[Param::emotionstrength] = whole ("emotionstrength", "6. Emotion Strength", 1000, 20000, 2000);

    // c is zero-based and the ids and names count from one: c = 0 gives "c1", "midichlowrangebox1"
    // and "midichhighrangebox1".
    for (int c = 0; c < 16; ++c)
    {
        const juce::String number (c + 1);
        // The ids here are built as juce::String, which the helpers' const char* parameters do not
        // take, so the rows are written as braces.
        t[Param::channelOn (c)] = { "c" + number, "MIDI Ch" + number, ParameterKind::Bool, 0.0f, 1.0f, 1.0f };
        t[Param::lowRange (c)] = { "midichlowrangebox" + number, "MIDI Ch Low Range" + number,
                                   ParameterKind::Int, 0.0f, 127.0f, 0.0f };
        t[Param::highRange (c)] = { "midichhighrangebox" + number, "MIDI Ch High Range" + number,
                                    ParameterKind::Int, 0.0f, 127.0f, 127.0f };
    }

    t[Param::popbutton] = boolean ("popbutton", "Pop/Orch Mode", false);
    t[Param::autoksonoff] = boolean ("autoksonoff", "Auto Mode Keyswitch On/Off", true);
    t[Param::midibypassonoff] = boolean ("midibypassonoff", "MIDI Bypass On/Off", true);
    t[Param::modeksonoff] = boolean ("modeksonoff", "Mel/Harm Keyswitch On/Off", true);
    t[Param::resetksonoff] = boolean ("resetksonoff", "Reset Keyswitch On/Off", true);
    t[Param::indicatoractive] = boolean ("indicatoractive", "Do Not Map These:", true);
    t[Param::melodicactive] = boolean ("melodicactive", "No Mapping", true);
    // Several rows share the name "No Mapping". Only their ids tell them apart.
    t[Param::modeksnote] = whole ("modeksnote", "No Mapping", 0, 127, 90);
    t[Param::autoksnote] = whole ("autoksnote", "No Mapping", 0, 127, 94);
    t[Param::resetksnote] = whole ("resetksnote", "No Mapping", 0, 127, 92);
    t[Param::transmitternote] = whole ("transmitternote", "No Mapping", 0, 127, 127);
    t[Param::stretchvalue] = whole ("stretchvalue", "No Mapping", 1, 5, 1);
    return t;
}
} // namespace

const std::array<ParameterDeclaration, Param::count>& parameterTable()
{
    // A function-local static: built on the first call, with its initialisation synchronised by
    // the language, and reused after that.
    static const auto table = buildTable();
    return table;
}

void ParameterSet::createAndAddTo (juce::AudioProcessor& processor)
{
    const auto& table = parameterTable();
    // The loop index is the table index, so the parameters are added in the order of Param::Index.
    for (int i = 0; i < Param::count; ++i)
    {
        const auto& row = table[(size_t) i];
        const juce::ParameterID id { row.id, 0 };
        juce::RangedAudioParameter* created = nullptr;

        switch (row.kind)
        {
            case ParameterKind::Bool:
                // Only the array matching the row's kind receives a pointer at this index; the
                // other two typed arrays keep null there.
                created = bools[(size_t) i] = new juce::AudioParameterBool (id, row.name, row.defaultValue >= 0.5f);
                break;
            case ParameterKind::Int:
                created = ints[(size_t) i] = new juce::AudioParameterInt (id, row.name, (int) row.minimum,
                                                                          (int) row.maximum, (int) row.defaultValue);
                break;
            case ParameterKind::Float:
                created = floats[(size_t) i] = new juce::AudioParameterFloat (
                    id, row.name, hundredthsRange (row.minimum, row.maximum), row.defaultValue);
                break;
        }

        all[(size_t) i] = created;
        // addParameter hands ownership to the processor, so the pointers kept here are non-owning.
        processor.addParameter (created);
    }
}

void ParameterSet::write (Param::Index i, float plainValue) const
{
    auto& p = *all[(size_t) i];
    const float normalised = p.convertTo0to1 (plainValue);
    // The same normalised value is set and then sent to the listeners, with no begin or end
    // gesture around it.
    p.setValue (normalised);
    p.sendValueChangedMessageToListeners (normalised);
}

void ParameterSet::writeUnannounced (Param::Index i, float plainValue) const
{
    auto& p = *all[(size_t) i];
    // Sets the value without calling sendValueChangedMessageToListeners.
    p.setValue (p.convertTo0to1 (plainValue));
}
