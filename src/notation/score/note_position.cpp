// Note positions (see note_position.h): the empty default, positions of note events and of stored
// values, and copies that always clear the empty flag. The embedded rhythm node is copied member-wise.
// Main thread.
#include "notation/score/note_position.h"

#include "notation/score/note_slice_ref.h"

NotePosition::NotePosition() : node_(0) {}

NotePosition::NotePosition(double time, uint32_t isStart, BarNoteKey key, UnitSpan span, const RhythmNode& node,
                           uint32_t tied)
    : span_(span),
      bar_(key.bar),
      noteIndex_(key.noteIndex),
      time_(static_cast<float>(time)),
      isStart_(isStart),
      tied_(tied),
      empty_(0),
      node_(node) {}

NotePosition::NotePosition(const NoteSliceRef& slice, const NoteTimeRef& time)
    : bar_(slice.Bar()),
      noteIndex_(slice.NoteIndex()),
      time_(time.Time()),
      isStart_(time.IsStart()),
      tied_(time.Tied()),
      empty_(0),
      node_(slice.Bar()) {}

NotePosition::NotePosition(const NotePosition& other)
    : span_(other.span_),
      bar_(other.bar_),
      noteIndex_(other.noteIndex_),
      time_(other.time_),
      isStart_(other.isStart_),
      tied_(other.tied_),
      empty_(0),
      node_(other.node_) {}

NotePosition& NotePosition::operator=(const NotePosition& other) {
    if (this == &other) {
        empty_ = 0;
        return *this;
    }
    span_ = other.span_;
    bar_ = other.bar_;
    noteIndex_ = other.noteIndex_;
    time_ = other.time_;
    isStart_ = other.isStart_;
    tied_ = other.tied_;
    empty_ = 0;
    node_ = other.node_;
    return *this;
}
