// tonivar: the command line of Belmara Tonivar. It loads the built VST3 bundle exactly as a DAW
// does and works with it; each subcommand is a row of the table below.
#include "Command.h"

#include <juce_events/juce_events.h>

#include <iostream>

#ifndef TONIVAR_VERSION
// A build that defines no version prints this placeholder in the help text and for --version. It
// must stay a string literal, because it is joined to the literals around it at compile time.
#define TONIVAR_VERSION "unknown"
#endif

namespace
{
// printHelp lists the commands in this order, and findCommand returns the first entry whose name
// matches exactly.
const Command commands[] = {
    describeCommand(),
    renderCommand(),
    snapshotCommand(),
};

const Command* findCommand (const juce::String& name)
{
    for (const auto& c : commands)
        if (name == c.name)
            return &c;
    return nullptr;
}

void printHelp()
{
    std::cout << "tonivar " TONIVAR_VERSION ": Belmara Tonivar on the command line, loaded through VST3 as a DAW loads it\n\n"
                 "usage: tonivar COMMAND [OPTIONS]\n"
                 "       tonivar COMMAND --help\n"
                 "       tonivar --version\n\ncommands:\n";
    for (const auto& c : commands)
        std::cout << "  " << juce::String (c.name).paddedRight (' ', 10) << c.summary << "\n";
}

bool asksForHelp (const juce::String& a)
{
    return a == "--help" || a == "-h";
}
} // namespace

int main (int argc, char* argv[])
{
    // Sets up the JUCE message manager for the whole run. The snapshot command runs its dispatch
    // loop to let the plug-in's window appear and draw.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Every failure, whether raised by fail or thrown as a standard exception, ends with one line
    // on standard error and exit status 2. Help and version exit with 0.
    try
    {
        if (args.isEmpty())
            fail ("no command (tonivar --help lists them)");
        if (asksForHelp (args[0]))
        {
            printHelp();
            return 0;
        }
        if (args[0] == "--version")
        {
            std::cout << "tonivar " TONIVAR_VERSION "\n";
            return 0;
        }
        const auto* command = findCommand (args[0]);
        if (command == nullptr)
            fail ("unknown command \"" + args[0] + "\" (tonivar --help lists them)");
        // Help is looked for anywhere after the command name, before the command parses anything.
        // So "tonivar render x.mid --help" prints the usage and renders nothing.
        for (int i = 1; i < args.size(); ++i)
            if (asksForHelp (args[i]))
            {
                std::cout << command->usage;
                return 0;
            }
        return command->run (args);
    }
    catch (const CommandFailure& f)
    {
        std::cerr << "tonivar: " << f.message << "\n";
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "tonivar: " << e.what() << "\n";
        return 2;
    }
}
