// Loading the plug-in bundle through VST3 hosting and describing what a host sees of it.
#include "PluginDescription.h"

juce::File defaultBundlePath()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".vst3")
        .getChildFile ("Belmara Tonivar.vst3");
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate,
                                                       int blockSize, juce::String& error)
{
    // The bundle's existence is checked before the VST3 format is asked, so a wrong path gets a
    // message of its own instead of the "not loadable" one.
    if (! bundle.exists())
    {
        error = "no VST3 bundle at " + bundle.getFullPathName();
        return {};
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // A bundle can hold several plug-in classes. found lists them all, and only the first one is
    // instantiated.
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = "not a loadable VST3 plug-in: " + bundle.getFullPathName();
        return {};
    }

    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    // createInstanceFromDescription may return null without writing a reason. This fills one in,
    // so a null result always comes back with a non-empty error.
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in in " + bundle.getFullPathName() + " could not be instantiated";
    return instance;
}

namespace
{
juce::String busesText (juce::AudioProcessor& p, bool input)
{
    // Gives one "Name (N channels)" entry per bus, joined with commas, or "none" for a side
    // without buses. An index for which getBus returns null is left out.
    const int count = p.getBusCount (input);
    if (count == 0)
        return "none";

    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        if (auto* bus = p.getBus (input, i))
            names.add (bus->getName() + " (" + juce::String (bus->getNumberOfChannels()) + " channels)");
    return names.joinIntoString (", ");
}

// What a VST3 host can see of a MIDI effect: no audio buses, an event input and an event output.
bool isMidiEffect (juce::AudioProcessor& p)
{
    return p.getBusCount (true) == 0 && p.getBusCount (false) == 0 && p.acceptsMidi() && p.producesMidi();
}
} // namespace

juce::String describePlugin (juce::AudioPluginInstance& plugin)
{
    const auto d = plugin.getPluginDescription();
    juce::String out;
    out << "Name:           " << d.name << "\n"
        << "Vendor:         " << d.manufacturerName << "\n"
        << "Version:        " << d.version << "\n"
        << "Category:       " << d.category << "\n"
        << "Format:         " << d.pluginFormatName << "\n"
        << "MIDI effect:    " << (isMidiEffect (plugin) ? "yes (no audio, MIDI in and out)" : "no") << "\n"
        << "MIDI input:     " << (plugin.acceptsMidi() ? "yes" : "no") << "\n"
        << "MIDI output:    " << (plugin.producesMidi() ? "yes" : "no") << "\n"
        << "Audio inputs:   " << busesText (plugin, true) << "\n"
        << "Audio outputs:  " << busesText (plugin, false) << "\n";

    // Counted before the list is printed, because the heading line above the list states how many
    // automatable parameters follow.
    const auto& params = plugin.getParameters();
    int shown = 0;
    for (auto* p : params)
        if (p->isAutomatable())
            ++shown;

    out << "Parameters:     " << shown << " automatable (" << params.size() << " in all)\n";
    for (auto* p : params)
    {
        if (! p->isAutomatable())
            continue;   // the framework's hidden per-controller parameters
        // The number shown is the parameter's index plus one, so the first parameter in host order
        // is 1. Gaps in the numbering are hidden parameters that were skipped.
        out << juce::String (p->getParameterIndex() + 1).paddedLeft (' ', 4) << "  "
            << p->getName (64).paddedRight (' ', 30)
            << "  range " << p->getText (0.0f, 32) << " .. " << p->getText (1.0f, 32)
            << "  default " << p->getText (p->getDefaultValue(), 32) << "\n";
    }
    return out;
}
