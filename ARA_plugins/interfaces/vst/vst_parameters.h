// Parameter changes of the VST3-style interface layer: one queue of (sample offset, value) points for
// each changed parameter, and the set of queues a host hands to a process call. Header-only.
#pragma once

#include "vst/vst_base.h"

namespace Vst {

// The changes of one parameter within a block, in order of sample offset.
class IParamValueQueue : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IParamQueue";
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;

protected:
    ~IParamValueQueue() = default;
};

// The changed parameters of a block.
class IParameterChanges : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IParamChngs";
    virtual int32_t getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    // The queue of id, made when missing; its index in index. Null when no room is left.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;

protected:
    ~IParameterChanges() = default;
};

}  // namespace Vst
