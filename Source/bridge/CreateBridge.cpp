// The entry point the plug-in wrapper calls to create the bridge.
#include "MpeBridgeProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MpeBridgeProcessor();
}
