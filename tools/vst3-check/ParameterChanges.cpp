// The host's parameter changes for process().
#include "ParameterChanges.h"
#include "InterfaceQueries.h"

namespace Steinberg
{
namespace Vst
{
// Defines the interface IDs that the queryInterface answers below compare against.
DEF_CLASS_IID (IParameterChanges)
DEF_CLASS_IID (IParamValueQueue)
} // namespace Vst
} // namespace Steinberg

namespace vst3check
{

tresult PLUGIN_API ParameterQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    // Valid indices run from 0 to getPointCount() minus one; any other index gets kInvalidArgument
    // and leaves the outputs untouched.
    if (index < 0 || index >= (int32) points.size())
        return kInvalidArgument;
    sampleOffset = points[(std::size_t) index].offset;
    value = points[(std::size_t) index].value;
    return kResultOk;
}

tresult PLUGIN_API ParameterQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    // Refuses to grow past the reserved space, so push_back never reallocates; once that space is
    // full, further points get kOutOfMemory.
    if (points.size() == points.capacity())
        return kOutOfMemory;
    index = (int32) points.size();
    points.push_back ({ sampleOffset, value });
    return kResultOk;
}

tresult PLUGIN_API ParameterQueue::queryInterface (const TUID wanted, void** object)
{
    return answer<Vst::IParamValueQueue> (this, wanted, object);
}

ParameterChanges::ParameterChanges (std::size_t queueCapacity, std::size_t points) : pointCapacity (points)
{
    queues.reserve (queueCapacity);
}

void ParameterChanges::add (Vst::ParamID id, int32 offset, Vst::ParamValue value)
{
    // The addPoint result is not checked, so a point that finds its queue full is not stored.
    int32 index = 0;
    if (auto* queue = addParameterData (id, index))
        queue->addPoint (offset, value, index);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    // Only the first used queues belong to this block; the rest are kept from earlier blocks for
    // reuse.
    return index >= 0 && index < (int32) used ? queues[(std::size_t) index].get() : nullptr;
}

// A queue already opened for the parameter in this block is answered again.
Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    for (std::size_t i = 0; i < used; ++i)
        if (queues[i]->getParameterId() == id)
        {
            index = (int32) i;
            return queues[i].get();
        }
    // No queue is opened beyond the reserved count; the parameter gets no queue.
    if (used == queues.capacity())
        return nullptr;
    // After clear(), a queue from an earlier block may already sit here: with three made and used
    // at 0, the next parameter takes queues[0] again.
    if (used == queues.size())
        queues.push_back (std::make_unique<ParameterQueue> (pointCapacity));
    queues[used]->reset (id);
    index = (int32) used;
    return queues[used++].get();
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID wanted, void** object)
{
    return answer<Vst::IParameterChanges> (this, wanted, object);
}

} // namespace vst3check
