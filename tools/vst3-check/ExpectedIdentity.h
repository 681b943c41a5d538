// What a VST3 host must read from Belmara Tonivar's module, on Linux and on Windows alike: the
// factory information, the two class entries, the event buses and the answer to a first note.
// Plain constants, shared by vst3-check and the Windows module's loader; written out here rather
// than taken from the build settings, so that a wrong setting shows up as a failed check.
#pragma once

namespace expected
{

constexpr const char* productName = "Belmara Tonivar";
constexpr const char* vendor = "Belmara Productions";
constexpr const char* version = "1.0.0";
constexpr const char* subCategories = "Fx";
constexpr const char* email = "";
constexpr int factoryFlags = 16;          // the factory reports Unicode class information
constexpr int classFlags = 0;
constexpr int cardinality = 0x7FFFFFFF;   // many instances

// The factory's web address: the bundle names the vendor's site, the Windows module none.
#if defined(_WIN32)
constexpr const char* webAddress = "";
#else
constexpr const char* webAddress = "https://www.belmaraproductions.com";
#endif

struct ClassEntry
{
    const char* category;
    const char* classId;   // 32 hex digits, as read back through the platform's identifier layout
};

// In the order the factory lists them.
constexpr ClassEntry classes[] {
    { "Audio Module Class", "ABCDEF019182FAEB42656C6D5A554C50" },
    { "Component Controller Class", "ABCDEF011234ABCD42656C6D5A554C50" },
};
constexpr int classCount = 2;

// Event buses: one input and one output, each main, active by default, with 16 channels; the
// component has no audio bus.
constexpr const char* eventInputName = "MIDI Input";
constexpr const char* eventOutputName = "MIDI Output";
constexpr int eventBusChannels = 16;

// The first block after activation with one note-on (channel 3, E above middle C, velocity 100,
// sample 12), all settings at their defaults: the stretch broadcasts, then on channel 3 the
// transmitter note 127 with the tuning (a lone note sounds as tempered: 63) and its velocity-0 twin.
// Channels are numbered from 0 as in VST3 events.
constexpr int referenceChannel = 2;
constexpr int referencePitch = 64;
constexpr int referenceVelocity = 100;
constexpr int referenceSampleOffset = 12;
constexpr int transmitterNote = 127;
constexpr int stretchValueBroadcast = 1;
constexpr int stretchOffBroadcast = 6;
constexpr int referenceTuningVelocity = 63;

// The plug-in's own saved state; the framework's wrapper may append its private data after it.
constexpr int pluginStateSize = 185;

// Its parameters: the plug-in's own come first, in this order, before the framework's.
constexpr int ownParameters = 67;
constexpr const char* firstParameterTitle = "1. On/Off Switch";
constexpr const char* lastParameterTitle = "No Mapping";

// The second plug-in of the same vendor, Belmara Tonivar MPE, placed after Belmara Tonivar: the
// same factory information, event buses, version and category; its own name, class IDs and
// parameters. It answers the reference note-on with that note on the zone's first member channel
// (channel 1 counted from 0), after the zone's set-up.
namespace mpeBridge
{
constexpr const char* productName = "Belmara Tonivar MPE";
constexpr ClassEntry classes[] {
    { "Audio Module Class", "ABCDEF019182FAEB42656C6D5A4D5045" },
    { "Component Controller Class", "ABCDEF011234ABCD42656C6D5A4D5045" },
};
constexpr int ownParameters = 4;
constexpr const char* firstParameterTitle = "Transmitter Note";
constexpr const char* lastParameterTitle = "Drop Keyswitch Notes";
constexpr int referenceMemberChannel = 1;
} // namespace mpeBridge

} // namespace expected
