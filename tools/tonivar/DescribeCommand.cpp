// tonivar describe: what a host sees of the plug-in.
#include "Command.h"
#include "PluginDescription.h"

#include <iostream>

namespace
{
// Only --bundle followed by a path is accepted. Anything else, including --bundle as the last
// argument, fails the command. The plug-in is loaded at 48000 Hz with 512-sample blocks, its
// description goes to standard output, and the exit status is 0.
int runDescribe (const juce::StringArray& args)
{
    juce::File bundle = defaultBundlePath();
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--bundle" && i + 1 < args.size())
            bundle = fileArgument (args[++i]);
        else
            fail ("describe: unexpected argument " + args[i]);
    }
    juce::String error;
    auto plugin = loadPlugin (bundle, 48000.0, 512, error);
    if (plugin == nullptr)
        fail (error);
    std::cout << describePlugin (*plugin);
    return 0;
}
} // namespace

Command describeCommand()
{
    return { "describe", "what a host sees: name, vendor, version, category, buses and parameters",
             "usage: tonivar describe [--bundle PATH]\n\n"
             "Loads the plug-in (the installed bundle ~/.vst3/Belmara Tonivar.vst3, or PATH) and prints its\n"
             "name, vendor, version, category, buses and its parameters in host order with ranges and defaults.\n",
             runDescribe };
}
