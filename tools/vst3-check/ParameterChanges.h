// Parameter changes as a host hands them to process(): one queue of points per parameter. Queues
// and their points are allocated when first needed and reused by later blocks.
#pragma once

#include "HostObjects.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vst3check
{

class ParameterQueue final : public Vst::IParamValueQueue, public HostOwned
{
public:
    struct Point
    {
        int32 offset;
        Vst::ParamValue value;
    };

    explicit ParameterQueue (std::size_t capacity) { points.reserve (capacity); }

    // Empties the queue and gives it to a parameter; the storage stays.
    void reset (Vst::ParamID id)
    {
        parameter = id;
        points.clear();
    }

    Vst::ParamID PLUGIN_API getParameterId() override { return parameter; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override;

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override;
    uint32 PLUGIN_API addRef() override { return addRefImpl(); }
    uint32 PLUGIN_API release() override { return releaseImpl(); }

private:
    Vst::ParamID parameter = 0;
    std::vector<Point> points;
};

class ParameterChanges final : public Vst::IParameterChanges, public HostOwned
{
public:
    explicit ParameterChanges (std::size_t queueCapacity = 128, std::size_t pointCapacity = 2048);

    void clear() { used = 0; }

    // Adds a point to the parameter's queue, opening the queue if this block has none yet.
    void add (Vst::ParamID id, int32 offset, Vst::ParamValue value);

    int32 PLUGIN_API getParameterCount() override { return (int32) used; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override;

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override;
    uint32 PLUGIN_API addRef() override { return addRefImpl(); }
    uint32 PLUGIN_API release() override { return releaseImpl(); }

private:
    std::size_t pointCapacity;
    std::vector<std::unique_ptr<ParameterQueue>> queues;
    std::size_t used = 0;
};

} // namespace vst3check
