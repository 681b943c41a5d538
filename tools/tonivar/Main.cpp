// tonivar: the command line of Belmara Tonivar. It loads the built VST3 bundle exactly as a DAW
// does and works with it.
#include "PluginDescription.h"

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: tonivar describe [--bundle PATH]\n";
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.isEmpty())
        return usage();

    juce::File bundle = defaultBundlePath();
    const int bundleFlag = args.indexOf ("--bundle");
    if (bundleFlag >= 0)
    {
        if (bundleFlag + 1 >= args.size())
            return usage();
        bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[bundleFlag + 1]);
    }

    if (args[0] == "describe")
    {
        juce::String error;
        auto plugin = loadPlugin (bundle, 48000.0, 512, error);
        if (plugin == nullptr)
        {
            std::cerr << "tonivar: " << error << "\n";
            return 2;
        }
        std::cout << describePlugin (*plugin);
        return 0;
    }

    return usage();
}
