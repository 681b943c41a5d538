// What the subcommands of tonivar share: the table entry that names each one, and how they fail.
#pragma once

#include <juce_core/juce_core.h>

// A subcommand: `tonivar NAME ...`. Its usage text is printed by `tonivar NAME --help`; `run`
// gets the arguments after the program name (args[0] is NAME) and returns the exit status.
struct Command
{
    const char* name;
    const char* summary;   // one line for `tonivar --help`
    const char* usage;
    int (*run) (const juce::StringArray& args);
};

Command describeCommand();
Command renderCommand();
Command snapshotCommand();

// A failure of the command: one line on standard error, exit status 2.
struct CommandFailure
{
    juce::String message;
};

[[noreturn]] inline void fail (const juce::String& message)
{
    throw CommandFailure { message };
}

inline juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// A subcommand's arguments, read one at a time after its name; an option's value is the argument
// that follows it.
class CommandArguments
{
public:
    explicit CommandArguments (const juce::StringArray& all) : args (all) {}

    // Moves to the next argument; false past the last.
    bool next() { return ++index < args.size(); }
    const juce::String& current() const { return args[index]; }

    // Takes the argument after the current option as its value; fails the command if there is none.
    juce::String value()
    {
        if (index + 1 >= args.size())
            fail (current() + " needs a value");
        return args[++index];
    }

private:
    const juce::StringArray& args;
    int index = 0;   // args[0] is the subcommand's name
};
