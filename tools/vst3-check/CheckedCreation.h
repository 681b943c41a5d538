// The plug-in's component made from its factory as a host makes it, each step a check.
#pragma once

#include "HostObjects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace vst3check
{

// Creates the component of the class `componentClassId` (32 hex digits), initialises it with the
// host and checks that it names `controllerClassId` as its controller. Null, after a failed check,
// when the factory makes no such component; the caller terminates and releases it otherwise.
Vst::IComponent* createCheckedComponent (IPluginFactory& factory, HostApplication& host, const char* componentClassId,
                                         const char* controllerClassId);

} // namespace vst3check
