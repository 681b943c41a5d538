// vst3-check: loads the Belmara Tonivar bundle (or with --mpe, the Belmara Tonivar MPE bundle) as an
// independent VST3 host does, through the VST3 interfaces alone, and checks what every host must
// find: identity, buses, processing, state and parameters. Prints one "ok"/"FAIL" line per check;
// exit 0 all passed, 1 a check failed, 2 no module.
#include "CheckReport.h"
#include "CheckedCreation.h"
#include "ExpectedIdentity.h"
#include "FactoryFields.h"
#include "HostObjects.h"
#include "HostedPlugin.h"
#include "InterfaceQueries.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace vst3check;

namespace
{

// The vendor is the same for both plug-ins, so it is kept out of ExpectedPlugIn.
constexpr const char* vendorName = expected::vendor;

// What differs between the vendor's two plug-ins.
struct ExpectedPlugIn
{
    const char* productName;
    // Points at a two-entry array: index 0 is the component and index 1 the controller.
    const expected::ClassEntry* classes;   // component, controller
    // The number of leading parameters that are checked one by one. The framework's own parameters
    // may follow them.
    int ownParameters;
    const char* firstParameterTitle;
    const char* lastParameterTitle;
    // Selects which form of answer to the reference note-on processing() looks for.
    bool answersWithMpeNote;   // the reference note-on comes back on a member channel, else tuned
};
constexpr ExpectedPlugIn tonivarPlugIn { expected::productName, expected::classes, expected::ownParameters,
                                         expected::firstParameterTitle, expected::lastParameterTitle, false };
constexpr ExpectedPlugIn mpeBridgePlugIn { expected::mpeBridge::productName, expected::mpeBridge::classes,
                                           expected::mpeBridge::ownParameters, expected::mpeBridge::firstParameterTitle,
                                           expected::mpeBridge::lastParameterTitle, true };
// main switches this to the second plug-in for --mpe. Every check reads it from here.
const ExpectedPlugIn* plugIn = &tonivarPlugIn;
// The block size is also the bound for valid sample offsets in processing().
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Runs one call in a child process, so that a crash or a hang is a failed check, not the end
// of the run. Returns "" when the child finished, else what ended it.
template <typename Call>
std::string survives (Call&& call)
{
    // Flushing first leaves the child with an empty stdio buffer, so no text buffered by the
    // parent is printed twice.
    std::fflush (stdout);
    const auto child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0)
    {
        // If the call hangs, the default action of SIGALRM ends the child after 60 seconds, and
        // that counts as killed by a signal.
        alarm (60);
        call();
        // _exit skips atexit handlers and static destructors, so the child does not run the
        // plug-in's teardown on its copy of the process.
        _exit (0);
    }
    int status = 0;
    waitpid (child, &status, 0);
    // A non-empty result names the signal, or the non-zero exit code. A clean exit gives an empty
    // string, which callers treat as survived.
    if (WIFSIGNALED (status))
        return std::string ("killed by ") + strsignal (WTERMSIG (status));
    if (WIFEXITED (status) && WEXITSTATUS (status) != 0)
        return "exited with " + std::to_string (WEXITSTATUS (status));
    return {};
}

// noteId -1 means the note carries no ID, so the plug-in matches it by channel and pitch.
Vst::Event noteOn (int channel, int pitch, float velocity, int sampleOffset)
{
    Vst::Event e {};
    e.type = Vst::Event::kNoteOnEvent;
    e.sampleOffset = sampleOffset;
    e.noteOn.channel = (int16) channel;
    e.noteOn.pitch = (int16) pitch;
    e.noteOn.velocity = velocity;
    e.noteOn.noteId = -1;
    return e;
}

int midiVelocity (float velocity)
{
    // This converts VST3's 0..1 velocity back to MIDI's 0..127 by rounding. Example: 100/127.0f
    // times 127 is about 100.0 and gives 100; 0.5 gives lround(63.5), which is 64.
    return (int) std::lround (velocity * 127.0f);
}

//==============================================================================
struct Checker
{
    // The same host object is passed to the component, the controller and setHostContext.
    HostApplication host;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    // state() fills this, and controller() later hands it to setComponentState, so state() must
    // run before controller().
    std::vector<std::uint8_t> componentState;

    void factoryInfo();
    bool createComponent();
    void buses();
    void processing();
    void state();
    void controller();
    void releaseComponent();
};

void Checker::factoryInfo()
{
    PFactoryInfo info {};
    // The fields below are compared even if the call fails. They are then read from the zeroed
    // struct and fail their own checks.
    check (factory->getFactoryInfo (&info) == kResultOk, "getFactoryInfo");
    check (fixed (info.vendor, sizeof (info.vendor)) == vendorName, "factory vendor \"" + fixed (info.vendor, sizeof (info.vendor)) + "\"");
    check (fixed (info.url, sizeof (info.url)) == expected::webAddress, "factory web address \"" + fixed (info.url, sizeof (info.url)) + "\"");
    check (fixed (info.email, sizeof (info.email)) == expected::email, "factory e-mail \"" + fixed (info.email, sizeof (info.email)) + "\"");
    // This catches a factory that leaves non-zero bytes after the terminator of a field.
    check (zeroPadded (info.vendor, sizeof (info.vendor)) && zeroPadded (info.url, sizeof (info.url)) && zeroPadded (info.email, sizeof (info.email)),
           "factory vendor, web address and e-mail fields zero after their text");
    check (info.flags == expected::factoryFlags, "factory flags " + std::to_string (info.flags) + " (kUnicode)");
    // countClasses is called again for the message, so the number printed is a fresh answer from
    // the factory.
    check (factory->countClasses() == expected::classCount, "countClasses " + std::to_string (factory->countClasses()) + " (component and controller)");

    // Each successful query adds a reference, which is released at the end of this method.
    auto* factory2 = query<IPluginFactory2> (factory);
    auto* factory3 = query<IPluginFactory3> (factory);
    check (factory2 != nullptr, "IPluginFactory2");
    check (factory3 != nullptr, "IPluginFactory3");
    if (factory3 != nullptr)
        check (factory3->setHostContext (&host) == kResultOk, "IPluginFactory3::setHostContext");

    // Both bounds apply: a factory that reports more classes is not read past the two expected
    // entries, and one that reports fewer is not asked for missing ones.
    for (int32 i = 0; i < factory->countClasses() && i < expected::classCount; ++i)
    {
        const auto& want = plugIn->classes[i];
        // The prefix "class 0 " or "class 1 " puts every line below under its class.
        const auto prefix = "class " + std::to_string (i) + " ";

        PClassInfo info1 {};
        if (check (factory->getClassInfo (i, &info1) == kResultOk, prefix + "getClassInfo"))
        {
            check (fixed (info1.category, sizeof (info1.category)) == want.category, prefix + "category \"" + fixed (info1.category, sizeof (info1.category)) + "\"");
            check (fixed (info1.name, sizeof (info1.name)) == plugIn->productName, prefix + "name \"" + fixed (info1.name, sizeof (info1.name)) + "\"");
            check (info1.cardinality == expected::cardinality, prefix + "cardinality kManyInstances");
            // The ID is compared as text through classIdText, so the check follows this platform's
            // TUID layout.
            check (classIdText (info1.cid) == want.classId, prefix + "class ID " + classIdText (info1.cid));
        }

        if (factory2 != nullptr)
        {
            PClassInfo2 info2 {};
            if (check (factory2->getClassInfo2 (i, &info2) == kResultOk, prefix + "getClassInfo2"))
            {
                check (fixed (info2.category, sizeof (info2.category)) == want.category, prefix + "info2 category");
                check (fixed (info2.name, sizeof (info2.name)) == plugIn->productName, prefix + "info2 name");
                check (fixed (info2.subCategories, sizeof (info2.subCategories)) == expected::subCategories, prefix + "info2 sub-categories \"" + fixed (info2.subCategories, sizeof (info2.subCategories)) + "\"");
                check (fixed (info2.vendor, sizeof (info2.vendor)) == vendorName, prefix + "info2 vendor");
                check (fixed (info2.version, sizeof (info2.version)) == expected::version, prefix + "info2 version \"" + fixed (info2.version, sizeof (info2.version)) + "\"");
                check (info2.classFlags == (uint32) expected::classFlags, prefix + "info2 class flags " + std::to_string (info2.classFlags));
                check (info2.cardinality == expected::cardinality, prefix + "info2 cardinality");
                check (classIdText (info2.cid) == want.classId, prefix + "info2 class ID");
                // The SDK version is only printed, with indentation, and does not count as a
                // check.
                std::printf ("   %sSDK version \"%s\"\n", prefix.c_str(), fixed (info2.sdkVersion, sizeof (info2.sdkVersion)).c_str());
            }
        }

        if (factory3 != nullptr)
        {
            PClassInfoW infoW {};
            if (check (factory3->getClassInfoUnicode (i, &infoW) == kResultOk, prefix + "getClassInfoUnicode"))
            {
                check (fixed (infoW.category, sizeof (infoW.category)) == want.category, prefix + "unicode category");
                // The Unicode fields are read through toAscii with their element counts, not byte
                // sizes. A non-ASCII character turns into '?' and fails the comparison.
                check (toAscii (infoW.name, PClassInfo::kNameSize) == plugIn->productName, prefix + "unicode name \"" + toAscii (infoW.name, PClassInfo::kNameSize) + "\"");
                check (fixed (infoW.subCategories, sizeof (infoW.subCategories)) == expected::subCategories, prefix + "unicode sub-categories");
                check (toAscii (infoW.vendor, PClassInfo2::kVendorSize) == vendorName, prefix + "unicode vendor");
                check (toAscii (infoW.version, PClassInfo2::kVersionSize) == expected::version, prefix + "unicode version");
                check (infoW.classFlags == (uint32) expected::classFlags, prefix + "unicode class flags");
                check (infoW.cardinality == expected::cardinality, prefix + "unicode cardinality");
                check (classIdText (infoW.cid) == want.classId, prefix + "unicode class ID");
            }
        }
    }

    if (factory3 != nullptr)
        factory3->release();
    if (factory2 != nullptr)
        factory2->release();
}

bool Checker::createComponent()
{
    // The controller ID passed here is the one the component must name in getControllerClassId.
    component = createCheckedComponent (*factory, host, plugIn->classes[0].classId, plugIn->classes[1].classId);
    if (component == nullptr)
        return false;
    // processor may stay null here; processing() checks it before using it.
    processor = query<Vst::IAudioProcessor> (component);
    return true;
}

void Checker::buses()
{
    using namespace Vst;
    // The checks expect only event buses, and no audio bus in either direction.
    check (component->getBusCount (kAudio, kInput) == 0, "no audio input bus");
    check (component->getBusCount (kAudio, kOutput) == 0, "no audio output bus");
    check (component->getBusCount (kEvent, kInput) == 1, "one event input bus");
    check (component->getBusCount (kEvent, kOutput) == 1, "one event output bus");

    struct Expected
    {
        BusDirection direction;
        const char* name;
    };
    for (const auto& want : { Expected { kInput, expected::eventInputName }, Expected { kOutput, expected::eventOutputName } })
    {
        BusInfo info {};
        const std::string what = std::string ("event ") + (want.direction == kInput ? "input" : "output") + " bus ";
        // When getBusInfo fails, the checks on the fields of that bus are skipped, but the other
        // direction is still checked.
        if (! check (component->getBusInfo (kEvent, want.direction, 0, info) == kResultOk, what + "getBusInfo"))
            continue;
        // 128 is the length of the String128 name field.
        const auto name = toAscii (info.name, 128);
        check (name == want.name, what + "name \"" + name + "\"");
        check (info.mediaType == kEvent && info.direction == want.direction, what + "media type and direction");
        check (info.busType == kMain, what + "busType kMain");
        check (info.channelCount == expected::eventBusChannels, what + "channels " + std::to_string (info.channelCount));
        check (info.flags == BusInfo::kDefaultActive, what + "flags kDefaultActive");
        // Activation is also needed for events to reach the plug-in in the process() calls that
        // follow.
        check (component->activateBus (kEvent, want.direction, 0, true) == kResultOk, what + "activateBus");
    }
}

void Checker::processing()
{
    using namespace Vst;
    // Without IAudioProcessor the whole processing sequence is skipped; state() and controller()
    // still run.
    if (! check (processor != nullptr, "IAudioProcessor"))
        return;
    check (processor->canProcessSampleSize (kSample32) == kResultOk, "canProcessSampleSize(kSample32)");
    check (processor->getLatencySamples() == 0, "latency 0 samples");
    check (processor->getTailSamples() == 0, "tail 0 samples");

    ProcessSetup setup { kRealtime, kSample32, blockSize, sampleRate };
    // setupProcessing comes before setActive, as the VST3 call order requires.
    check (processor->setupProcessing (setup) == kResultOk, "setupProcessing(realtime, 32-bit, 512, 48000)");
    check (component->setActive (true) == kResultOk, "setActive(true)");
    const auto processingAnswer = processor->setProcessing (true);
    check (processingAnswer == kResultOk || processingAnswer == kNotImplemented, "setProcessing(true)");

    EventList input (4096);
    // The output list holds up to 8192 events, well above the 2048 limit checked below, so an
    // excess of output can be counted rather than refused by addEvent.
    EventList output (8192);
    ProcessContext context {};
    context.sampleRate = sampleRate;
    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = blockSize;
    data.inputEvents = &input;
    data.outputEvents = &output;
    data.processContext = &context;

    // Clears the output, processes the block, then moves the transport on by one block, the same
    // steps as ProcessBlock::run.
    const auto run = [&] {
        output.clear();
        const auto result = processor->process (data);
        context.projectTimeSamples += blockSize;
        context.continousTimeSamples += blockSize;
        return result;
    };
    // Valid offsets are 0..blockSize-1, that is 0..511.
    const auto offsetsInBlock = [&] {
        for (const auto& e : output.all())
            if (e.sampleOffset < 0 || e.sampleOffset >= blockSize)
                return false;
        return true;
    };

    // (a) An empty block.
    check (run() == kResultOk, "process: empty block");

    // (b) One note-on: channel 2, E above middle C, velocity 100. The plug-in answers with its
    // transmitter note 127 on that channel, a tuning velocity and a velocity-0 note-on after it.
    input.clear();
    // The velocity is stored as 100/127 and read back by midiVelocity as 100. Channel index 2 is
    // the third channel.
    auto note = noteOn (expected::referenceChannel, expected::referencePitch, expected::referenceVelocity / 127.0f, expected::referenceSampleOffset);
    input.addEvent (note);
    check (run() == kResultOk, "process: one note-on");
    const auto& events = output.all();
    // The number of output events is printed inside the message, whatever the result.
    check (! events.empty(), "process: one note-on gives output events (" + std::to_string (events.size()) + ")");
    check (offsetsInBlock(), "process: one note-on, every output event inside the block");

    // A velocity-0 note-on reaches a VST3 host through the framework's wrapper as a note-off
    // with velocity 0: the same MIDI message, so both forms count.
    const auto isVelocityZeroNoteOn = [] (const Event& e, int channel, int pitch) {
        // A note-off also counts, as long as its rounded velocity is 0.
        if (e.type == Event::kNoteOnEvent)
            return e.noteOn.channel == channel && e.noteOn.pitch == pitch && midiVelocity (e.noteOn.velocity) == 0;
        if (e.type == Event::kNoteOffEvent)
            return e.noteOff.channel == channel && e.noteOff.pitch == pitch && midiVelocity (e.noteOff.velocity) == 0;
        return false;
    };
    if (plugIn->answersWithMpeNote)
    {
        // The note on the first member channel, after its pitch bend (0 cents: the middle).
        bool bendThenNote = false;
        // Scans adjacent pairs and stops at the first match. A list of fewer than two events never
        // matches.
        for (std::size_t i = 0; i + 1 < events.size() && ! bendThenNote; ++i)
        {
            const auto& bend = events[i].midiCCOut;
            const auto& e = events[i + 1];
            // The centred bend has value 0 (low 7 bits) and value2 64 (high 7 bits), which
            // together make 8192 out of 16383. The note must keep the input's pitch, its velocity
            // of 100 and its sample offset of 12.
            bendThenNote = events[i].type == Event::kLegacyMIDICCOutEvent && bend.controlNumber == kPitchBend
                        && bend.channel == expected::mpeBridge::referenceMemberChannel && bend.value == 0 && bend.value2 == 64
                        && e.type == Event::kNoteOnEvent && e.noteOn.channel == expected::mpeBridge::referenceMemberChannel
                        && e.noteOn.pitch == expected::referencePitch && midiVelocity (e.noteOn.velocity) == expected::referenceVelocity
                        && e.sampleOffset == expected::referenceSampleOffset;
        }
        check (bendThenNote, "process: one note-on, a centred pitch bend then the note on the first member channel");
    }
    else
    {
        // The note-on with the tuning velocity must be directly followed by its velocity-0 twin on
        // the same channel and pitch.
        bool transmitterPair = false;
        for (std::size_t i = 0; i + 1 < events.size() && ! transmitterPair; ++i)
        {
            const auto& e = events[i];
            const auto velocity = midiVelocity (e.noteOn.velocity);
            // The literals 2 and 127 are the same values as referenceChannel and transmitterNote.
            transmitterPair = e.type == Event::kNoteOnEvent && e.noteOn.channel == 2 && e.noteOn.pitch == 127
                           && velocity == expected::referenceTuningVelocity && isVelocityZeroNoteOn (events[i + 1], 2, 127);
        }
        check (transmitterPair, "process: one note-on, transmitter note 127 on channel 2 with velocity " + std::to_string (expected::referenceTuningVelocity) + " then velocity 0");
    }

    // (c) 2048 note-ons spread over the block and all channels.
    input.clear();
    for (int i = 0; i < 2048; ++i)
    {
        // The channel cycles through 0..15, the pitch through 24..119 and the velocity through
        // 1..127 (over 127). The offsets never decrease: i=0 gives channel 0, pitch 24, offset 0;
        // i=2047 gives channel 15, pitch 49, velocity 16, offset 511.
        auto e = noteOn (i % 16, 24 + (i * 7) % 96, (float) (1 + i % 127) / 127.0f, (i * blockSize) / 2048);
        input.addEvent (e);
    }
    check (run() == kResultOk, "process: 2048 note-ons");
    // The output may not hold more events than the input had note-ons.
    check (output.all().size() <= 2048, "process: 2048 note-ons, output events " + std::to_string (output.all().size()) + " <= 2048");
    check (offsetsInBlock(), "process: 2048 note-ons, every output event inside the block");

    // Processing is stopped before deactivation, the reverse of start-up.
    const auto stopAnswer = processor->setProcessing (false);
    check (stopAnswer == kResultOk || stopAnswer == kNotImplemented, "setProcessing(false)");
    check (component->setActive (false) == kResultOk, "setActive(false)");
}

void Checker::state()
{
    MemoryStream saved;
    check (component->getState (&saved) == kResultOk, "getState");
    componentState = saved.data();
    // Damaging an empty state would make no sense, so the rest of the method is skipped.
    if (! check (! componentState.empty(), "getState wrote " + std::to_string (componentState.size()) + " bytes"))
        return;

    MemoryStream restore (componentState);
    // The saved state is restored once, unchanged, before any damaged copy is tried.
    check (component->setState (&restore) == kResultOk, "setState with the saved state");

    // Damaged copies, each restored in a child process: the result code is free, a crash is not.
    struct Damaged
    {
        std::string what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Damaged> damaged;
    const auto size = componentState.size();
    // The truncation lengths for a 185-byte state are 1, 4, 92, 161, 169 and 184. Length 0 is
    // covered by the empty stream below.
    for (auto length : { std::size_t { 1 }, std::size_t { 4 }, size / 2, size > 24 ? size - 24 : 0, size > 16 ? size - 16 : 0, size - 1 })
        damaged.push_back ({ "truncated to " + std::to_string (length) + " bytes",
                             std::vector<std::uint8_t> (componentState.begin(), componentState.begin() + (std::ptrdiff_t) length) });
    // The last 40 bytes hold the framework's size field and marker: flip each in turn.
    for (std::size_t back = 1; back <= std::min<std::size_t> (40, size); ++back)
    {
        auto copy = componentState;
        // Each copy has a single byte inverted, walking back from the last byte.
        copy[size - back] ^= 0xFF;
        damaged.push_back ({ "byte " + std::to_string (size - back) + " of " + std::to_string (size) + " flipped", copy });
    }
    damaged.push_back ({ "empty stream", {} });
    // The fixed seed makes the random inputs the same on every run, so a failure can be repeated.
    std::mt19937 noiseSource (20240611);
    // Random noise of a short length, of the real state's size, and of a long length.
    for (auto length : { std::size_t { 7 }, size, std::size_t { 4096 } })
    {
        std::vector<std::uint8_t> noise (length);
        for (auto& b : noise)
            b = (std::uint8_t) noiseSource();
        damaged.push_back ({ std::to_string (length) + " random bytes", noise });
    }
    // Random bytes that end in the framework's marker, so that its size field is read from noise.
    {
        const std::string marker = "JUCEPrivateData";
        std::vector<std::uint8_t> noise (64);
        for (auto& b : noise)
            b = (std::uint8_t) noiseSource();
        // The marker goes last, so whatever precedes it is read as the framework's data and size.
        noise.insert (noise.end(), marker.begin(), marker.end());
        damaged.push_back ({ "64 random bytes and the trailing marker", noise });
    }

    for (const auto& d : damaged)
    {
        // setState runs in the forked child, on the child's copy of the component, so the parent's
        // component keeps the state restored above.
        const auto ending = survives ([&] {
            MemoryStream stream (d.bytes);
            component->setState (&stream);
        });
        // Only the way the child ended is checked. The result code of setState is not looked at.
        check (ending.empty(), "setState with damaged state, " + d.what + (ending.empty() ? "" : ": " + ending));
    }
}

void Checker::controller()
{
    using namespace Vst;
    TUID cid {};
    // The controller is made from the second class entry and is separate from the component
    // created earlier.
    toClassId (plugIn->classes[1].classId, cid);
    void* object = nullptr;
    if (! check (factory->createInstance (cid, IEditController::iid, &object) == kResultOk && object != nullptr, "createInstance of the controller"))
        return;
    auto* edit = static_cast<IEditController*> (object);
    check (edit->initialize (&host) == kResultOk, "controller initialize");

    // Hosts connect the two halves before anything else.
    auto* componentPoint = query<IConnectionPoint> (component);
    // Each query adds a reference, which is released near the end of this method.
    auto* controllerPoint = query<IConnectionPoint> (edit);
    const bool connected = componentPoint != nullptr && controllerPoint != nullptr;
    if (check (connected, "component and controller are connection points"))
    {
        check (componentPoint->connect (controllerPoint) == kResultOk, "connect component to controller");
        check (controllerPoint->connect (componentPoint) == kResultOk, "connect controller to component");
    }

    // The component's state, as a host hands it over after loading a project; a controller that
    // takes its values from the connected component may answer kNotImplemented.
    MemoryStream state (componentState);
    // The saved bytes from state() are handed over. If getState failed, the stream is empty.
    const auto stateAnswer = edit->setComponentState (&state);
    check (stateAnswer == kResultOk || stateAnswer == kNotImplemented,
           std::string ("setComponentState answered ") + (stateAnswer == kResultOk ? "kResultOk" : stateAnswer == kNotImplemented ? "kNotImplemented" : std::to_string (stateAnswer).c_str()));

    const auto count = edit->getParameterCount();
    const int own = plugIn->ownParameters;
    const auto ownRange = "0.." + std::to_string (own - 1);
    // The framework may add parameters after the plug-in's own, so the count only needs to reach
    // own.
    check (count >= own, "getParameterCount " + std::to_string (count) + " >= " + std::to_string (own));

    int infoFailures = 0, automationFailures = 0, roundTripFailures = 0, stringFailures = 0;
    std::string firstTitle, lastTitle;
    // Only the plug-in's own parameters are examined. Each failure is counted, so one line per
    // kind of check is printed after the loop.
    for (int32 i = 0; i < own && i < count; ++i)
    {
        ParameterInfo info {};
        if (edit->getParameterInfo (i, info) != kResultOk)
        {
            ++infoFailures;
            continue;
        }
        const auto title = toAscii (info.title, 128);
        if (i == 0)
            firstTitle = title;
        // When count is below own, lastTitle stays empty, and the title check fails.
        if (i == own - 1)
            lastTitle = title;
        if ((info.flags & ParameterInfo::kCanAutomate) == 0)
        {
            ++automationFailures;
            std::printf ("   parameter %d \"%s\" cannot be automated\n", (int) i, title.c_str());
        }

        const auto plain = edit->normalizedParamToPlain (info.id, info.defaultNormalizedValue);
        const auto back = edit->plainParamToNormalized (info.id, plain);
        // Written as !(x < 1e-6) so that a NaN coming back also counts as a failure.
        if (! std::isfinite (plain) || ! (std::fabs (back - info.defaultNormalizedValue) < 1.0e-6))
        {
            ++roundTripFailures;
            std::printf ("   parameter %d \"%s\": default %g -> plain %g -> %g\n", (int) i, title.c_str(), info.defaultNormalizedValue, plain, back);
        }

        String128 text {};
        // The text itself is not looked at; only the result code counts.
        if (edit->getParamStringByValue (info.id, info.defaultNormalizedValue, text) != kResultOk)
            ++stringFailures;
    }
    check (infoFailures == 0, "getParameterInfo for indexes " + ownRange);
    check (firstTitle == plugIn->firstParameterTitle, "parameter 0 title \"" + firstTitle + "\"");
    check (lastTitle == plugIn->lastParameterTitle, "parameter " + std::to_string (own - 1) + " title \"" + lastTitle + "\"");
    check (automationFailures == 0, "parameters " + ownRange + " have kCanAutomate");
    check (roundTripFailures == 0, "parameters " + ownRange + " normalized/plain round trip of the default");
    check (stringFailures == 0, "parameters " + ownRange + " getParamStringByValue of the default");

    // The editor must be built on the framework's message thread, so this runs here rather than
    // in a child process; the view is not attached to a window.
    auto* view = edit->createView (ViewType::kEditor);
    // check(true) always passes. It just records in the report whether a view was made.
    check (true, std::string ("createView(\"editor\") returned ") + (view != nullptr ? "a view" : "no view"));
    if (view != nullptr)
        view->release();

    if (connected)
    {
        // Disconnecting goes in the opposite order from connecting, controller first.
        controllerPoint->disconnect (componentPoint);
        componentPoint->disconnect (controllerPoint);
    }
    if (controllerPoint != nullptr)
        controllerPoint->release();
    if (componentPoint != nullptr)
        componentPoint->release();
    // The controller is terminated only after both connection points have been disconnected and
    // released, and then its creation reference is dropped.
    check (edit->terminate() == kResultOk, "controller terminate");
    edit->release();
}

void Checker::releaseComponent()
{
    // The IAudioProcessor reference from createComponent is dropped before the component is
    // terminated.
    if (processor != nullptr)
        processor->release();
    check (component->terminate() == kResultOk, "component terminate");
    component->release();
    // Cleared so that no later code uses the released component.
    component = nullptr;
}

} // namespace

int main (int argc, char** argv)
{
    // --mpe is accepted only as the first of two arguments. Any other argument count prints the
    // usage and exits with 2.
    if (argc == 3 && std::strcmp (argv[1], "--mpe") == 0)
        plugIn = &mpeBridgePlugIn;
    else if (argc != 2)
    {
        std::fprintf (stderr, "usage: vst3-check [--mpe] <path to .vst3 bundle>\n"
                              "  --mpe: the bundle is Belmara Tonivar MPE\n");
        return 2;
    }

    // The bundle path is always the last argument, with or without --mpe.
    const auto path = moduleInBundle (argv[argc - 1]);
    void* module = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (! check (module != nullptr, "dlopen " + path))
    {
        std::fprintf (stderr, "%s\n", dlerror());
        return 2;
    }

    using EntryFunction = bool (*) (void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = IPluginFactory* (*)();
    auto moduleEntry = reinterpret_cast<EntryFunction> (dlsym (module, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<ExitFunction> (dlsym (module, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (module, "GetPluginFactory"));
    // A missing ModuleExit is reported but does not stop the run; only a missing entry or factory
    // function does.
    check (moduleEntry != nullptr && moduleExit != nullptr && getFactory != nullptr, "exports ModuleEntry, ModuleExit, GetPluginFactory");
    // The short-circuit calls ModuleEntry only when the entry and factory functions were both
    // found.
    if (moduleEntry == nullptr || getFactory == nullptr || ! check (moduleEntry (module), "ModuleEntry"))
        return 2;

    Checker checker;
    checker.factory = getFactory();
    if (! check (checker.factory != nullptr, "GetPluginFactory"))
        return 2;

    // The factory is checked even when the component cannot be made; the remaining steps need the
    // component and run in this order.
    checker.factoryInfo();
    if (checker.createComponent())
    {
        checker.buses();
        checker.processing();
        checker.state();
        checker.controller();
        checker.releaseComponent();
    }

    // The factory is released before ModuleExit, which comes before dlclose, the same order as
    // PluginModule's destructor.
    checker.factory->release();
    if (moduleExit != nullptr)
        check (moduleExit(), "ModuleExit");
    check (dlclose (module) == 0, "dlclose");

    // Exit status 0 or 1 comes from the failure count; 2 is returned only on the earlier paths
    // that stop without a usable module.
    return finishReport();
}
