// Loading a plug-in module, making connected instances of it, and running process() on them.
#include "HostedPlugin.h"
#include "InterfaceQueries.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace Steinberg
{
namespace Vst
{
DEF_CLASS_IID (IMidiMapping)
} // namespace Vst
} // namespace Steinberg

namespace vst3check
{

namespace
{
// Taking the pointer by reference lets it be nulled, so calling this again on the same member does
// nothing.
template <typename Interface>
void release (Interface*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}

// Returns the first class, in factory order, whose category matches and that can make the wanted
// interface. Classes that fail either test are skipped, and null comes back if none passes.
template <typename Interface>
Interface* create (IPluginFactory& factory, const char* category)
{
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        PClassInfo info {};
        void* object = nullptr;
        if (factory.getClassInfo (i, &info) == kResultOk && std::string (info.category) == category
            && factory.createInstance (info.cid, Interface::iid, &object) == kResultOk)
            return static_cast<Interface*> (object);
    }
    return nullptr;
}
} // namespace

std::string moduleInBundle (std::string bundle)
{
    struct stat info {};
    // A path that names a regular file is taken as the module itself, with no bundle layout
    // applied.
    if (stat (bundle.c_str(), &info) == 0 && S_ISREG (info.st_mode))
        return bundle;
    // Trailing slashes are stripped, but a lone "/" is kept. Example: "/p/Foo.vst3/" gives the
    // name "Foo" and, on x86-64, "/p/Foo.vst3/Contents/x86_64-linux/Foo.so".
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    auto name = bundle.substr (bundle.find_last_of ('/') + 1);
    if (name.size() > 5 && name.compare (name.size() - 5, 5, ".vst3") == 0)
        name.resize (name.size() - 5);
#if defined(__x86_64__)
    const char* arch = "x86_64-linux";
#elif defined(__aarch64__)
    const char* arch = "aarch64-linux";
#else
    // Any architecture other than the two above falls back to the i386 folder name.
    const char* arch = "i386-linux";
#endif
    return bundle + "/Contents/" + arch + "/" + name + ".so";
}

//==============================================================================
PluginModule::PluginModule (const std::string& bundle)
{
    const auto path = moduleInBundle (bundle);
    // RTLD_NOW resolves all of the module's symbols at load time, so unresolved ones make dlopen
    // fail here rather than later during a call.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        problem = dlerror();
        return;
    }
    auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
    moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
    // The short-circuit calls ModuleEntry only when all three exports were found.
    if (entry == nullptr || moduleExit == nullptr || getFactory == nullptr || ! entry (handle))
    {
        problem = "no module entry in " + path;
        // Cleared so that the destructor does not call ModuleExit for a module whose entry failed
        // or was never called.
        moduleExit = nullptr;
        return;
    }
    pluginFactory = getFactory();
    if (pluginFactory == nullptr)
        problem = "no factory in " + path;
}

// Order matters: the factory is released while the module is still entered, then ModuleExit runs,
// and only then is the library unmapped.
PluginModule::~PluginModule()
{
    release (pluginFactory);
    if (moduleExit != nullptr)
        moduleExit();
    if (handle != nullptr)
        dlclose (handle);
}

//==============================================================================
PluginInstance::PluginInstance (const PluginModule& module)
{
    // Without a factory every pointer stays null, and valid() reports false.
    if (module.factory() == nullptr)
        return;
    component = create<Vst::IComponent> (*module.factory(), kVstAudioEffectClass);
    controller = create<Vst::IEditController> (*module.factory(), kVstComponentControllerClass);
    if (component == nullptr || controller == nullptr)
        return;
    // The results of initialise are not checked here. Callers judge the instance by valid() alone.
    component->initialize (&host);
    controller->initialize (&host);

    // Hosts connect the two halves before anything else; controllers take the component's values.
    componentPoint = query<Vst::IConnectionPoint> (component);
    // Each query adds a reference, which the destructor releases. Only when both sides answer are
    // they connected, each side pointing at the other.
    controllerPoint = query<Vst::IConnectionPoint> (controller);
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }
    // Both event buses at index 0 are switched on so that events pass through process().
    for (auto direction : { Vst::kInput, Vst::kOutput })
        component->activateBus (Vst::kEvent, direction, 0, true);
    // A component that does not answer IAudioProcessor leaves processor null, which makes valid()
    // false and start() fail.
    processor = query<Vst::IAudioProcessor> (component);
}

// Teardown reverses set-up: stop processing and deactivate, disconnect, drop the queried
// references, terminate both halves, and finally release the created objects.
PluginInstance::~PluginInstance()
{
    if (processor != nullptr)
    {
        processor->setProcessing (false);
        component->setActive (false);
    }
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        controllerPoint->disconnect (componentPoint);
        componentPoint->disconnect (controllerPoint);
    }
    release (controllerPoint);
    release (componentPoint);
    release (processor);
    if (controller != nullptr)
        controller->terminate();
    if (component != nullptr)
        component->terminate();
    release (controller);
    release (component);
}

bool PluginInstance::start (int blockSize, double sampleRate)
{
    // The setup must be given before setActive(true), which is why it comes first in the
    // condition.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    if (processor == nullptr || processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
        return false;
    const auto answer = processor->setProcessing (true);
    // kNotImplemented is accepted because setProcessing is optional for a plug-in.
    return answer == kResultOk || answer == kNotImplemented;
}

// Returns an empty vector when there is no component or getState fails, so callers can test for
// empty.
std::vector<std::uint8_t> PluginInstance::state()
{
    MemoryStream stream;
    if (component == nullptr || component->getState (&stream) != kResultOk)
        return {};
    return stream.data();
}

tresult PluginInstance::restore (const std::vector<std::uint8_t>& bytes)
{
    // Two separate streams are used because setState advances the first one's position. The
    // controller must read the same bytes from the start.
    MemoryStream stream (bytes);
    const auto result = component->setState (&stream);
    MemoryStream again (bytes);
    controller->setComponentState (&again);
    return result;
}

Vst::ParamID PluginInstance::parameterAt (int32 index) const
{
    Vst::ParameterInfo info {};
    // kNoParamId marks an index the controller does not answer.
    return controller->getParameterInfo (index, info) == kResultOk ? info.id : Vst::kNoParamId;
}

Vst::ParamID PluginInstance::bypassParameter() const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        // The first parameter flagged kIsBypass wins.
        if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            return info.id;
    }
    return Vst::kNoParamId;
}

Vst::ParamID PluginInstance::midiControllerParameter (int16 channel, Vst::CtrlNumber number) const
{
    Vst::ParamID id = Vst::kNoParamId;
    if (auto* mapping = query<Vst::IMidiMapping> (controller))
    {
        // Asks about event bus 0. On failure the call may have written to id, so id is reset to
        // kNoParamId.
        if (mapping->getMidiControllerAssignment (0, channel, number, id) != kResultOk)
            id = Vst::kNoParamId;
        // The query added a reference, which is dropped once the assignment has been read.
        mapping->release();
    }
    return id;
}

//==============================================================================
ProcessBlock::ProcessBlock (int blockSize, double sampleRate, bool playing)
{
    // The transport stays stopped unless playing is set. Its positions start at 0 from the zeroed
    // context.
    context.sampleRate = sampleRate;
    if (playing)
        context.state = Vst::ProcessContext::kPlaying;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    // The pointers refer to this struct's own members, so a ProcessBlock must not be copied or
    // moved once it has been built.
    data.inputEvents = &input;
    data.outputEvents = &output;
    data.inputParameterChanges = &parameters;
    data.processContext = &context;
}

tresult ProcessBlock::run (Vst::IAudioProcessor& processor)
{
    // Clearing first means all() afterwards holds only this block's output.
    output.clear();
    const auto result = processor.process (data);
    // The transport is advanced after the call, so the plug-in sees the start position of the
    // block it is processing.
    context.projectTimeSamples += data.numSamples;
    context.continousTimeSamples += data.numSamples;
    return result;
}

} // namespace vst3check
