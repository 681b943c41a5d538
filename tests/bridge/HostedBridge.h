// The built bundles loaded through VST3 hosting, as a DAW loads them, and their saved state.
#pragma once

#include "../host/HostedBundle.h"
#include "HostedRender.h"

struct Hosted : HostedBundle
{
    using HostedBundle::HostedBundle;

    void set (const char* id, int value)
    {
        juce::String error;
        EXPECT_TRUE (setPlainValue (*plugin, id, juce::String (value), error)) << error;
    }

    // The plug-in's own state inside the host's: the component part, read as the XML it wrote.
    std::unique_ptr<juce::XmlElement> ownState()
    {
        juce::MemoryBlock hostState;
        plugin->getStateInformation (hostState);
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* element = xml->getChildByName ("IComponent"))
            {
                juce::MemoryBlock component;
                component.fromBase64Encoding (element->getAllSubText());
                return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
            }
        return {};
    }
};

// Through VST3 the closing half of a transmitter message, a note-on with velocity 0, travels as
// the equivalent note-off.
inline void appendTransmitterMessage (Events& out, int position, int channel, int velocity, int note = 127)
{
    out.push_back (noteOn (position, channel, note, velocity));
    out.push_back (noteOff (position, channel, note, 0));
}
