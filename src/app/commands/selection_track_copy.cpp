// Copying or moving the selected notes into other tracks (see selection_track_copy.h). Main thread.
#include "app/commands/selection_track_copy.h"

#include <algorithm>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/range_copy.h"
#include "document/selection/range_delete.h"
#include "document/tracks/track_commands.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "editor/view/current_track_view.h"

namespace {

// The least placement start and greatest placement end of the set's notes.
void NotesSpan(const NoteSet* set, int32_t track, float* start, float* end) {
    const DLNoteList& list = DLTracks[track].noteLists[0];
    *start = 16777216.0f;
    *end = 0.0f;
    for (uint32_t k = 0; k < set->count; ++k) {
        if (set->indexes[k] >= list.count) continue;
        *start = std::min(*start, list.notes[set->indexes[k]].placementStart);
        *end = std::max(*end, list.notes[set->indexes[k]].placementEnd);
    }
}

// A copy of the selection bound to the source track, so that a view switch to a new track does not
// move it. Removed from the chain when it goes out of scope.
class SourceNotes {
public:
    explicit SourceNotes(int32_t source) {
        const NoteSet* selection = NoteSelectionSet;
        set_ = NoteSetAppendNew(static_cast<int16_t>(source), selection->count, false);
        if (set_ == nullptr) return;
        std::copy(selection->indexes, selection->indexes + selection->count, set_->indexes);
        set_->count = selection->count;
        // The block's range is the notes' span, so that copies placed at its start keep their times.
        NotesSpan(set_, source, &set_->start, &set_->end);
    }
    ~SourceNotes() {
        if (set_ != nullptr) NoteSetRemove(set_->id);
    }
    SourceNotes(const SourceNotes&) = delete;
    SourceNotes& operator=(const SourceNotes&) = delete;

    NoteSet* Set() const { return set_; }

private:
    NoteSet* set_ = nullptr;
};

// The target takes the source's start and bar lines.
void CopyBarLines(int32_t source, int32_t target) {
    DLTracks[target].startTime = DLTracks[source].startTime;
    const uint32_t count = DLTracks[source].barCount;
    for (uint32_t i = 0; i < count; ++i) {
        if (DLSetBarLine(i, target, DLBarLineTime(i, source)) == 0) break;
    }
}

// Copies the set's notes into the target at their own times; returns the id of the set of copies.
uint32_t CopyInto(const NoteSet* set, int32_t source, int32_t target) {
    const DLTrack& record = DLTracks[target];
    if (record.barCount == 0 || DLBarLineTime(record.barCount - 1, target) < set->end) CopyBarLines(source, target);
    const uint32_t copies = NoteSetCopyToTrack(set->id, target, false, kKeepLayerId, false, set->start, -1.0f);
    DLTrackRecomputeExtent(target);
    return copies;
}

// The selection becomes the copies in the target, which the view makes current first; nothing when
// it refuses.
void SelectCopies(uint32_t copiesId, int32_t target) {
    const NoteSet* copies = NoteSetFind(copiesId);
    NoteSet* selection = NoteSelectionSet;
    if (copies == nullptr) return;
    if (target != DLCurrentTrack && !SetCurrentTrackView(target, 0)) return;
    if (target != DLCurrentTrack) return;
    if (selection->capacity < copies->count && NoteSetGrow(selection, copies->count) == 0) return;
    std::copy(copies->indexes, copies->indexes + copies->count, selection->indexes);
    selection->count = copies->count;
    selection->start = copies->start;
    selection->end = copies->end;
}

// Copies the source notes into each target; a move deletes them afterwards. The copies of the last
// target become the selection after a move or when that target is now the current track. Returns the
// number of targets copied into.
int32_t CopyIntoTargets(int32_t source, const SourceNotes& notes, const std::vector<int32_t>& targets, bool move) {
    EditLockGuard lock;
    std::vector<uint32_t> copies;
    for (int32_t target : targets) {
        const uint32_t id = CopyInto(notes.Set(), source, target);
        if (id != kNoteSetNoId) copies.push_back(id);
    }
    if (!copies.empty()) {
        if (move) NoteSetDelete(notes.Set()->id, false, 0);
        // A new track the view switched to shows its copies selected, as a move shows the moved notes.
        if (move || targets.back() == DLCurrentTrack) SelectCopies(copies.back(), targets.back());
    }
    for (uint32_t id : copies) NoteSetRemove(id);
    return static_cast<int32_t>(copies.size());
}

bool HasSelectedNotes() {
    return NoteSelectionSet != nullptr && NoteSelectionSet->count > 0;
}

}  // namespace

int32_t CopySelectionToTrack(int32_t destination, bool move) {
    const int32_t source = DLResolveTrack(-1);
    if (!HasSelectedNotes() || source < 0 || destination == source) return 0;
    if (destination < 0 || static_cast<uint32_t>(destination) >= DLNumTracks) return 0;
    const SourceNotes notes(source);
    if (notes.Set() == nullptr) return 0;
    return CopyIntoTargets(source, notes, {destination}, move) > 0 ? 1 : 0;
}

int32_t CopySelectionToMarkedTracks(bool move) {
    const int32_t source = DLResolveTrack(-1);
    if (!HasSelectedNotes() || source < 0) return 0;
    const SourceNotes notes(source);
    if (notes.Set() == nullptr) return 0;
    std::vector<int32_t> targets;
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        if (DLTrackMarks[t] != 0 && static_cast<int32_t>(t) != source) targets.push_back(static_cast<int32_t>(t));
    }
    if (targets.empty()) {
        const uint32_t position = static_cast<uint32_t>(source) + 1;
        if (DLNewTrack(position, kNewTrackKeepParent) == 0) return 0;
        DLTrack& made = DLTracks[position];
        made.timeSigNumerator = DLTracks[source].timeSigNumerator;
        made.timeSigDenominator = DLTracks[source].timeSigDenominator;
        made.audioTrack = static_cast<uint16_t>(source);
        CopyBarLines(source, static_cast<int32_t>(position));
        targets.push_back(static_cast<int32_t>(position));
    }
    return CopyIntoTargets(source, notes, targets, move);
}
