// A plug-in loaded from its bundle and driven through the VST3 interfaces alone, as a host does:
// the module, then instances of its component connected to their controller, processing blocks.
#pragma once

#include "HostObjects.h"
#include "ParameterChanges.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vst3check
{

// The module inside a bundle: Contents/<arch>-linux/<bundle name>.so; a plain file is the module.
std::string moduleInBundle (std::string bundle);

class PluginModule
{
public:
    explicit PluginModule (const std::string& bundle);
    ~PluginModule();
    PluginModule (const PluginModule&) = delete;
    PluginModule& operator= (const PluginModule&) = delete;

    IPluginFactory* factory() const { return pluginFactory; }
    const std::string& error() const { return problem; }

private:
    void* handle = nullptr;
    bool (*moduleExit)() = nullptr;
    IPluginFactory* pluginFactory = nullptr;
    std::string problem;
};

// One instance: its component and controller, initialised and connected, with both event buses
// active. Processing starts with start().
class PluginInstance
{
public:
    explicit PluginInstance (const PluginModule& module);
    ~PluginInstance();
    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;

    bool valid() const { return processor != nullptr && controller != nullptr; }

    bool start (int blockSize, double sampleRate);

    std::vector<std::uint8_t> state();
    tresult restore (const std::vector<std::uint8_t>& bytes);

    // The VST3 ID of the parameter at a host index, of the host's bypass parameter, and of the
    // parameter that carries a MIDI controller (or pitch bend, channel pressure) of a channel 0..15.
    Vst::ParamID parameterAt (int32 index) const;
    Vst::ParamID bypassParameter() const;
    Vst::ParamID midiControllerParameter (int16 channel, Vst::CtrlNumber controller) const;

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;

private:
    HostApplication host;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

// The storage of one process() call, allocated once: events in and out, parameter changes in, and
// a transport that advances by the block size with every call.
struct ProcessBlock
{
    explicit ProcessBlock (int blockSize, double sampleRate, bool playing = false);

    tresult run (Vst::IAudioProcessor& processor);

    EventList input { 4096 };
    EventList output { 4096 };
    ParameterChanges parameters;
    Vst::ProcessContext context {};
    Vst::ProcessData data;
};

} // namespace vst3check
