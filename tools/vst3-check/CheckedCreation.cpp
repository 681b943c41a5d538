// Creating and initialising the component, checked step by step.
#include "CheckedCreation.h"
#include "CheckReport.h"
#include "FactoryFields.h"

namespace vst3check
{

// Every step prints its own check line, so a component whose initialise or controller ID check
// fails is still returned for the caller to test further; only a failed createInstance ends early
// with null.
Vst::IComponent* createCheckedComponent (IPluginFactory& factory, HostApplication& host, const char* componentClassId,
                                         const char* controllerClassId)
{
    TUID cid {};
    // The hex text is parsed through the same FUID layout that classIdText reads back, so the
    // comparison below matches on this platform.
    toClassId (componentClassId, cid);
    void* object = nullptr;
    if (! check (factory.createInstance (cid, Vst::IComponent::iid, &object) == kResultOk && object != nullptr, "createInstance of the component"))
        return nullptr;
    auto* component = static_cast<Vst::IComponent*> (object);
    check (component->initialize (&host) == kResultOk, "component initialize");

    TUID controllerId {};
    // If the call fails, controllerId keeps its zero-initialised bytes, and the check line still
    // prints what came back.
    const auto answered = component->getControllerClassId (controllerId) == kResultOk;
    check (answered && classIdText (controllerId) == controllerClassId, "getControllerClassId " + classIdText (controllerId));
    return component;
}

} // namespace vst3check
