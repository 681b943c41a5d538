// Loading the plug-in bundle through VST3 hosting and describing what a host sees of it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The installed bundle's default location: ~/.vst3/Belmara Tonivar.vst3
juce::File defaultBundlePath();

// Loads the first plug-in class of a VST3 bundle; on failure returns null and sets the reason.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate,
                                                       int blockSize, juce::String& error);

// Name, vendor, version, category, buses and the parameters in host order.
juce::String describePlugin (juce::AudioPluginInstance& plugin);
