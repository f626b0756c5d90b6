// NoteSliceRef: a reference to one NoteValue already stored in a note record of the current Fep (an
// entry of its note list A or rest list B) with the note's notation start and end read in place, so the
// entry can be turned back into a notation element. It owns nothing and stays valid while the note
// record is neither moved nor freed. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "document/notes/note_value.h"
#include "notation/score/rhythm_node.h"

// The note's notation start or end, read through a pointer into the note record.
class NoteTimeRef {
public:
    NoteTimeRef(const float* time, uint32_t isStart, uint32_t tied) : time_(time), isStart_(isStart), tied_(tied) {}
    float Time() const { return *time_; }
    uint32_t IsStart() const { return isStart_; }
    uint32_t Tied() const { return tied_; }

private:
    const float* time_;
    uint32_t isStart_;
    uint32_t tied_;
};

class NoteSliceRef {
public:
    // Entry itemIndex of note noteIndex's note list A (current track); its start is tied unless it is
    // the first entry, its end unless it is the last. The note and entry must exist.
    static NoteSliceRef ForNoteItem(uint32_t noteIndex, uint32_t itemIndex);
    // Entry itemIndex of the note's rest list B; rest references are never tied.
    static NoteSliceRef ForRestItem(uint32_t noteIndex, uint32_t itemIndex);

    const NoteTimeRef& Start() const { return start_; }
    const NoteTimeRef& End() const { return end_; }
    NoteValue* Item() const { return item_; }
    uint32_t ItemCount() const { return 1; }
    uint32_t Bar() const { return bar_; }
    uint32_t NoteIndex() const { return noteIndex_; }
    BarNoteKey Key() const { return {bar_, noteIndex_}; }
    uint32_t IsNote() const { return isNote_; }

private:
    NoteSliceRef(NoteTimeRef start, NoteTimeRef end, NoteValue* item, uint32_t noteIndex, uint32_t isNote)
        : start_(start), end_(end), item_(item), bar_(item->bar), noteIndex_(noteIndex), isNote_(isNote) {}

    NoteTimeRef start_;
    NoteTimeRef end_;
    NoteValue* item_;
    uint32_t bar_;
    uint32_t noteIndex_;
    uint32_t isNote_;
};

// A reference to every value stored for bar `bar` in the visible notes of the current track, in the
// order the document's per-bar collection finds them (list A entries as note items, list B entries as
// rest items).
std::vector<NoteSliceRef> NoteSliceRefsForBar(uint32_t bar);
