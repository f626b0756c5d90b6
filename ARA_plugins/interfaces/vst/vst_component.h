// The component of the VST3-style interface layer: the processing half of a plug-in, with its life
// (initialise with the host's context, terminate), the class of its edit controller, its busses of audio
// and events and their activation, and its activation as a whole. Header-only.
#pragma once

#include "vst/vst_base.h"

namespace Vst {

// Bus media types and directions.
using MediaType = int32_t;
using BusDirection = int32_t;
constexpr MediaType kAudio = 0;
constexpr MediaType kEvent = 1;
constexpr BusDirection kInput = 0;
constexpr BusDirection kOutput = 1;

// One bus of a component.
struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;  // audio channels; 1 for an event bus
    char name[64];         // zero-ended UTF-8
    int32_t flags;         // unused, 0
};

// The life of every plug-in object: initialize with the host's context object (the host application),
// terminate before the last release.
class IPluginBase : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IPlugBase..";
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

protected:
    ~IPluginBase() = default;
};

// The processing half of a plug-in.
class IComponent : public IPluginBase {
public:
    static constexpr const char* kIid = "kvst.IComponent.";
    // The class id of the plug-in's edit controller; kResultFalse when the component is its own.
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual int32_t getBusCount(MediaType type, BusDirection direction) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo* info) = 0;
    virtual tresult activateBus(MediaType type, BusDirection direction, int32_t index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;

protected:
    ~IComponent() = default;
};

}  // namespace Vst
