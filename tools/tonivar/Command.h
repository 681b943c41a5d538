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
