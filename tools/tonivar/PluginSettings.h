// What the subcommands that load the plug-in take from their command lines alike: the bundle to
// load, a saved state to start from and parameter values, and how they are applied once loaded.
#pragma once

#include "Command.h"
#include "PluginDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

struct PluginSettings
{
    juce::File bundle = defaultBundlePath();
    juce::File stateIn;
    juce::StringPairArray parameters;   // plain values by parameter ID
    juce::StringArray parameterOrder;   // the IDs in the order they were first named
};

// Takes the current argument if it is --bundle PATH, --load-state FILE or --param ID=VALUE, with
// its value; false, and nothing taken, for any other argument.
bool readPluginSetting (CommandArguments& arguments, PluginSettings& settings);

// Restores the saved state, then sets the parameters; a state file that cannot be read or is no
// saved plug-in state, or a value that does not fit, fails the command.
void applyPluginSettings (juce::AudioPluginInstance& plugin, const PluginSettings& settings);
