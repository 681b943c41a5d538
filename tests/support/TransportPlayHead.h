// A host's transport as a test sets it: playing or stopped, at a time in seconds.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

struct TransportPlayHead : juce::AudioPlayHead
{
    bool playing = false;
    double seconds = 0.0;

    TransportPlayHead() = default;
    TransportPlayHead (bool isPlaying, double atSeconds) : playing (isPlaying), seconds (atSeconds) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSeconds (seconds);
        return info;
    }
};
