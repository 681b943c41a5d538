// Both sides of queryInterface: a host object answering for the interfaces it implements, and a
// host asking a plug-in's object for one of its interfaces.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace vst3check
{

using namespace Steinberg;

// Answers for FUnknown and Interface with `self`, one reference added; any other interface is
// refused.
template <typename Interface, typename Object>
tresult answer (Object* self, const TUID wanted, void** object)
{
    if (FUnknownPrivate::iidEqual (wanted, FUnknown::iid) || FUnknownPrivate::iidEqual (wanted, Interface::iid))
    {
        self->addRef();
        *object = static_cast<Interface*> (self);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

// The object's Interface with a reference for the caller, or null if it has none.
template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

} // namespace vst3check
