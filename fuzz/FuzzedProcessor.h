// What the fuzzers of the plug-in's code share: the framework started once in a settings folder of
// their own, a check that stops the run with a message, and the parameters' declared ranges.
#pragma once

#include "PluginProcessor.h"

namespace fuzzing
{
// Starts the framework's message manager, with the settings file in a fresh temporary folder so
// that fuzzing never touches the user's. Call once, from LLVMFuzzerInitialize.
void startFramework();

// Stops the run with the reason when the condition fails.
void require (bool condition, const char* what);

// Every parameter's value inside its declared range, as the processor reads it.
void requireParametersInRange (const ZulpAudioProcessor& processor);

// The saved state as bytes.
juce::MemoryBlock savedState (ZulpAudioProcessor& processor);
} // namespace fuzzing
