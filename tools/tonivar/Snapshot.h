// The plug-in's window as a DAW opens it, on the desktop, captured as an image.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Opens the hosted plug-in's editor in a window of its own, lets it draw, and returns what the
// window shows on the screen (null with a reason when there is no display or no editor). The
// window is closed again before returning.
juce::Image captureEditorWindow (juce::AudioPluginInstance& plugin, juce::String& error);

// Makes X errors of windows on a bare X server (no window manager) harmless instead of fatal.
// Call before the first window goes on the desktop.
void tolerateXErrors();
