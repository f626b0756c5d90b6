// Note events of the VST3-style interface layer: note-on and note-off records and the list a host hands
// to a process call as its input events. Header-only.
#pragma once

#include "vst/vst_base.h"

namespace Vst {

struct NoteOnEvent {
    int16_t channel;  // 0..15
    int16_t pitch;    // MIDI note number 0..127
    float tuning;     // cents
    float velocity;   // 0..1
    int32_t length;   // samples; 0 = until its note-off
    int32_t noteId;   // -1 = none
};

struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};

// One event of a block.
struct Event {
    enum EventTypes : uint16_t { kNoteOnEvent = 0, kNoteOffEvent = 1 };
    int32_t busIndex;      // event bus
    int32_t sampleOffset;  // samples from the block's start
    double ppqPosition;    // quarter notes, 0 when not known
    uint16_t flags;
    uint16_t type;         // kNoteOnEvent or kNoteOffEvent
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
    };
};

// The events of one block in order of sample offset.
class IEventList : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IEventList.";
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& event) = 0;
    // kResultFalse when the list is full.
    virtual tresult addEvent(Event& event) = 0;

protected:
    ~IEventList() = default;
};

}  // namespace Vst
