// A built bundle loaded through VST3 hosting as a DAW loads it, prepared for blocks of 512 samples
// at 48 kHz, with blocks of events run through it.
#pragma once

#include "../plugin/MidiEvents.h"
#include "PluginDescription.h"

#include <gtest/gtest.h>

// The bundle named by an environment variable (the test programs set them to the built bundles).
inline juce::File bundleFromEnvironment (const char* variable)
{
    return juce::File (juce::SystemStats::getEnvironmentVariable (variable, {}));
}

struct HostedBundle
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> audio { 0, 512 };
    juce::MidiBuffer midi;

    explicit HostedBundle (const juce::File& bundle)
    {
        juce::String error;
        plugin = loadPlugin (bundle, 48000.0, 512, error);
        if (plugin != nullptr)
            plugin->prepareToPlay (48000.0, 512);
        else
            ADD_FAILURE() << error;
    }

    ~HostedBundle()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    HostedBundle (const HostedBundle&) = delete;
    HostedBundle& operator= (const HostedBundle&) = delete;

    Events run (const Events& in)
    {
        fill (midi, in);
        plugin->processBlock (audio, midi);
        return read (midi);
    }
};
