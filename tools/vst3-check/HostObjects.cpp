// The host-side interfaces of vst3-check, and the interface identifiers the checker uses.
#include "HostObjects.h"
#include "InterfaceQueries.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <cstring>

namespace Steinberg
{
// These lines provide the storage for the interface IDs that query, answer and the casts in this
// checker compare against.
DEF_CLASS_IID (IPlugView)
namespace Vst
{
DEF_CLASS_IID (IHostApplication)
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
DEF_CLASS_IID (IEditController)
DEF_CLASS_IID (IConnectionPoint)
DEF_CLASS_IID (IMessage)
DEF_CLASS_IID (IAttributeList)
DEF_CLASS_IID (IEventList)
} // namespace Vst
} // namespace Steinberg

namespace vst3check
{

std::string toAscii (const char16* text, std::size_t maxLength)
{
    std::string result;
    // Stops at maxLength or at the first zero. Any code unit of 0x80 or more becomes '?', so a
    // non-ASCII name can never equal an ASCII expectation.
    for (std::size_t i = 0; i < maxLength && text[i] != 0; ++i)
        result += text[i] < 0x80 ? (char) text[i] : '?';
    return result;
}

void copyToString128 (const char* text, Vst::String128 destination)
{
    std::size_t i = 0;
    // Copies at most 127 characters so the terminator at index 127 still fits in the 128 units.
    // The unsigned char cast maps bytes above 0x7F to code units 0x80..0xFF rather than
    // sign-extending them.
    for (; text[i] != 0 && i < 127; ++i)
        destination[i] = (char16) (unsigned char) text[i];
    destination[i] = 0;
}

//==============================================================================
tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    copyToString128 ("vst3-check", name);
    return kResultOk;
}

// The plug-in is connected to its controller directly, so it needs no host-made messages.
tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** object)
{
    *object = nullptr;
    // The output pointer is nulled first, so a plug-in that ignores the result code does not pick
    // up stale memory.
    return kNotImplemented;
}

tresult PLUGIN_API HostApplication::queryInterface (const TUID wanted, void** object)
{
    return answer<Vst::IHostApplication> (this, wanted, object);
}

//==============================================================================
tresult PLUGIN_API EventList::getEvent (int32 index, Vst::Event& e)
{
    // Negative or out-of-range indexes are refused rather than clamped.
    if (index < 0 || index >= (int32) events.size())
        return kInvalidArgument;
    e = events[(std::size_t) index];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent (Vst::Event& e)
{
    // The vector never grows past the capacity reserved in the constructor, so it does not
    // reallocate during process(). Once the capacity is reached, the plug-in gets kOutOfMemory for
    // every further event.
    if (events.size() == events.capacity())
        return kOutOfMemory;
    events.push_back (e);
    return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface (const TUID wanted, void** object)
{
    return answer<Vst::IEventList> (this, wanted, object);
}

//==============================================================================
tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    // seek may leave the position past the end. In that case available is 0, and the read copies
    // nothing and reports 0 bytes instead of failing.
    const auto available = bytes.size() - std::min (position, bytes.size());
    const auto count = std::min ((std::size_t) numBytes, available);
    if (count > 0)
        std::memcpy (buffer, bytes.data() + position, count);
    position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = (int32) count;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    const auto count = (std::size_t) numBytes;
    // Writing past the end grows the buffer. If the position was moved beyond the old size, resize
    // zero-fills the gap.
    if (position + count > bytes.size())
        bytes.resize (position + count);
    if (count > 0)
        std::memcpy (bytes.data() + position, buffer, count);
    position += count;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = (int64) position;
    else if (mode == kIBSeekEnd)
        base = (int64) bytes.size();
    else if (mode != kIBSeekSet)
        return kInvalidArgument;

    // Positions past the end are accepted; only a negative target is refused. Example: with 10
    // bytes, seek(-4, kIBSeekEnd) gives 6.
    const auto target = base + pos;
    if (target < 0)
        return kInvalidArgument;
    position = (std::size_t) target;
    if (result != nullptr)
        *result = target;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = (int64) position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::getStreamSize (int64& size)
{
    size = (int64) bytes.size();
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::setStreamSize (int64 size)
{
    if (size < 0)
        return kInvalidArgument;
    // The position is left where it was, even when the stream shrinks below it; read then returns
    // no bytes.
    bytes.resize ((std::size_t) size);
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::queryInterface (const TUID wanted, void** object)
{
    // answer handles only one interface besides FUnknown, so ISizeableStream is matched here
    // first. The cast gives the pointer for the right base.
    if (FUnknownPrivate::iidEqual (wanted, ISizeableStream::iid))
    {
        addRef();
        *object = static_cast<ISizeableStream*> (this);
        return kResultOk;
    }
    return answer<IBStream> (this, wanted, object);
}

} // namespace vst3check
