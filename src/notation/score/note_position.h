// NotePosition: one end of a written note, where it lies in the score (span, bar, note, notation time)
// with the rhythm-tree node that decides its note values. A default position is empty; a copy never
// is. Plain value; main thread.
#pragma once

#include <cstdint>

#include "notation/score/rhythm_node.h"
#include "notation/score/unit_span.h"

class NoteSliceRef;
class NoteTimeRef;

class NotePosition {
public:
    // Empty: span {0, 0}, bar 0, note 0, a plain node of bar 0.
    NotePosition();
    // A start (isStart 1) or end (0) of a note at a notation time.
    NotePosition(double time, uint32_t isStart, BarNoteKey key, UnitSpan span, const RhythmNode& node, uint32_t tied);
    // The start or end of a stored value: time read through the time reference, empty span.
    NotePosition(const NoteSliceRef& slice, const NoteTimeRef& time);
    // Copies everything but the empty flag, which a copy always clears.
    NotePosition(const NotePosition& other);
    NotePosition& operator=(const NotePosition& other);

    bool GetNoteIndex(uint32_t* out) const {
        *out = noteIndex_;
        return true;
    }
    UnitSpan GetSpan() const { return span_; }
    // The time, or -1.0 for an empty position.
    double TimeOrNone() const { return empty_ != 0 ? -1.0 : static_cast<double>(time_); }
    float Time() const { return time_; }
    uint32_t Bar() const { return bar_; }
    uint32_t NoteIndex() const { return noteIndex_; }
    BarNoteKey Key() const { return {bar_, noteIndex_}; }
    uint32_t IsStart() const { return isStart_; }
    uint32_t Tied() const { return tied_; }
    bool IsEmpty() const { return empty_ != 0; }
    RhythmNode& Node() { return node_; }
    const RhythmNode& Node() const { return node_; }

private:
    UnitSpan span_;
    uint32_t bar_ = 0;
    uint32_t noteIndex_ = 0;
    float time_ = 0.0f;
    uint32_t isStart_ = 0;
    uint32_t tied_ = 0;
    uint8_t empty_ = 1;
    RhythmNode node_;
};
