// The host side of vst3-check: the few VST3 interfaces a host hands to a plug-in (host application,
// event lists, a memory stream), written straight against Steinberg's interface headers.
#pragma once

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vst3check
{

using namespace Steinberg;

// "name" as the UTF-16 text of a VST3 String128 / char16 field, and back.
std::string toAscii (const char16* text, std::size_t maxLength);
void copyToString128 (const char* text, Vst::String128 destination);

// Reference counting for objects the checker owns: the count is kept so that a plug-in that
// releases more than it added shows up, but the checker decides when an object goes away.
class HostOwned
{
public:
    uint32 addRefImpl() { return ++refCount; }
    uint32 releaseImpl() { return --refCount; }
    int32_t references() const { return (int32_t) refCount.load(); }

private:
    std::atomic<uint32> refCount { 1 };
};

class HostApplication final : public Vst::IHostApplication, public HostOwned
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override;
    tresult PLUGIN_API createInstance (TUID classId, TUID interfaceId, void** object) override;

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override;
    uint32 PLUGIN_API addRef() override { return addRefImpl(); }
    uint32 PLUGIN_API release() override { return releaseImpl(); }
};

// An event list of fixed capacity, allocated once; events past the capacity are refused.
class EventList final : public Vst::IEventList, public HostOwned
{
public:
    explicit EventList (std::size_t capacity) { events.reserve (capacity); }

    void clear() { events.clear(); }
    const std::vector<Vst::Event>& all() const { return events; }

    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override;
    tresult PLUGIN_API addEvent (Vst::Event& e) override;

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override;
    uint32 PLUGIN_API addRef() override { return addRefImpl(); }
    uint32 PLUGIN_API release() override { return releaseImpl(); }

private:
    std::vector<Vst::Event> events;
};

// A growable memory stream with a known size, as hosts use for project state.
class MemoryStream final : public IBStream, public ISizeableStream, public HostOwned
{
public:
    MemoryStream() = default;
    explicit MemoryStream (std::vector<std::uint8_t> initial) : bytes (std::move (initial)) {}

    const std::vector<std::uint8_t>& data() const { return bytes; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override;
    tresult PLUGIN_API tell (int64* pos) override;
    tresult PLUGIN_API getStreamSize (int64& size) override;
    tresult PLUGIN_API setStreamSize (int64 size) override;

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override;
    uint32 PLUGIN_API addRef() override { return addRefImpl(); }
    uint32 PLUGIN_API release() override { return releaseImpl(); }

private:
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

} // namespace vst3check
