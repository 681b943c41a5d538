// The bundle, saved state and parameter options, read from the command line and applied.
#include "PluginSettings.h"
#include "HostedRender.h"

bool readPluginSetting (CommandArguments& arguments, PluginSettings& settings)
{
    // arguments.value() is called only for a recognised option, and it takes the following
    // argument. For any other option the function returns false before taking anything, so the
    // caller can try its own options.
    const auto& option = arguments.current();
    if (option == "--bundle")
        settings.bundle = fileArgument (arguments.value());
    else if (option == "--load-state")
        settings.stateIn = fileArgument (arguments.value());
    else if (option == "--param")
    {
        const auto p = arguments.value();
        if (! p.containsChar ('='))
            fail ("--param wants ID=VALUE, not \"" + p + "\"");
        // Everything after the first "=" is the value, so "a=b=c" sets a to "b=c". The ID is
        // trimmed but the value is not. A repeated ID replaces its value and keeps its first place
        // in the order.
        const auto id = p.upToFirstOccurrenceOf ("=", false, false).trim();
        settings.parameters.set (id, p.fromFirstOccurrenceOf ("=", false, false));
        settings.parameterOrder.addIfNotAlreadyThere (id);
    }
    else
        return false;
    return true;
}

void applyPluginSettings (juce::AudioPluginInstance& plugin, const PluginSettings& settings)
{
    if (settings.stateIn != juce::File())
    {
        juce::MemoryBlock state;
        if (! settings.stateIn.existsAsFile() || ! settings.stateIn.loadFileAsData (state))
            fail ("cannot read the state file " + settings.stateIn.getFullPathName());
        // The data must unwrap to XML with a VST3PluginState root before it reaches the plug-in.
        // An unrelated file fails the command instead of being handed over.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (xml == nullptr || ! xml->hasTagName ("VST3PluginState"))
            fail ("not a saved plug-in state: " + settings.stateIn.getFullPathName());
        plugin.setStateInformation (state.getData(), (int) state.getSize());
    }
    // Parameters are set after the state, in the order first named, so an explicit value overrides
    // what the state holds.
    for (const auto& id : settings.parameterOrder)
    {
        juce::String error;
        if (! setPlainValue (plugin, id, settings.parameters[id], error))
            fail (error);
    }
}
