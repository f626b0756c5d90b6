// The saved selection and range of each track (see saved_selection.h).
#include "document/saved_selection.h"

#include <algorithm>

#include "document/note_set.h"
#include "document/track_table.h"
#include "scripting/host/script_context_state.h"

namespace {

// The track record of an explicit index, or null for a negative index or one not below DLNumTracks.
DLTrack* SavedTrack(int32_t track) {
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return nullptr;
    return &DLTracks[track];
}

// The linked set a recorded id names; id 0 records "none" (it would name the selection itself).
NoteSet* RecordedSet(uint32_t id) { return id == 0 ? nullptr : NoteSetFind(id); }

// Copies source into the set whose id *recordedId holds, making that set first (keep 1) when the id
// names none. A set made here is dropped again, and the id left as it was, when the copy fails.
uint32_t CopyIntoRecorded(uint32_t* recordedId, int32_t track, const NoteSet* source) {
    // A recorded id whose set has since been removed finds nothing here, so it is replaced like an
    // id of 0.
    NoteSet* saved = RecordedSet(*recordedId);
    bool made = false;
    if (saved == nullptr) {
        // A source of 5 notes asks for room for 5; an empty or null source still asks for 1.
        const uint32_t capacity = std::max<uint32_t>(1, source == nullptr ? 0 : source->count);
        saved = NoteSetAppendNew(static_cast<int16_t>(track), capacity, true);
        if (saved == nullptr) return 0;
        made = true;
    }
    // The set is passed by address, so its id is read back from saved only after the copy has
    // succeeded.
    if (!NoteSetAssign(&saved, source, false, false)) {
        if (made) NoteSetRemove(saved->id);
        return 0;
    }
    *recordedId = saved->id;
    return 1;
}

uint32_t SavedSetId(uint32_t* recordedId, int32_t track, bool create) {
    // A nonzero id is returned without looking it up, so it may name a set that is gone; create
    // matters only while the id is 0.
    if (*recordedId != 0 || !create) return *recordedId;
    NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(track), 1, true);
    if (set == nullptr) return 0;
    *recordedId = set->id;
    return set->id;
}

uint32_t DropRecorded(uint32_t* recordedId) {
    // Id 0 would name the selection itself, so it never reaches NoteSetRemove. The id is cleared
    // even when the removal returns 0.
    const uint32_t removed = *recordedId == 0 ? 0 : NoteSetRemove(*recordedId);
    *recordedId = 0;
    return removed;
}

}  // namespace

uint32_t NoteSelectionSave(int32_t track) {
    DLTrack* record = SavedTrack(track);
    if (record == nullptr || NoteSelectionSet == nullptr) return 0;
    return CopyIntoRecorded(&record->selectionSetId, track, NoteSelectionSet);
}

uint32_t NoteSelectionRestore(int32_t track) {
    DLTrack* record = SavedTrack(track);
    if (record == nullptr || NoteSelectionSet == nullptr) return 0;
    // When the track has no findable saved set, null goes in as the source, and the caller gets
    // whatever NoteSetAssign returns for it.
    return NoteSetAssign(&NoteSelectionSet, RecordedSet(record->selectionSetId), false, false);
}

uint32_t NoteSelectionSaveRange(int32_t track, float start, float end) {
    DLTrack* record = SavedTrack(track);
    if (record == nullptr || NoteRangeSet == nullptr) return 0;
    // The bounds go into the live range first because the copy is taken from it; they stay there
    // even if the copy then fails.
    NoteRangeSet->start = start;
    NoteRangeSet->end = end;
    return CopyIntoRecorded(&record->rangeSetId, track, NoteRangeSet);
}

uint32_t NoteSelectionRestoreRange(int32_t track, float* start, float* end) {
    DLTrack* record = SavedTrack(track);
    if (record == nullptr || NoteRangeSet == nullptr) return 0;
    const NoteSet* saved = RecordedSet(record->rangeSetId);
    if (saved == nullptr) {
        // Without a saved range the live one is assigned from null, and the 0 tells the caller
        // that start and end were not written.
        NoteSetAssign(&NoteRangeSet, nullptr, false, false);
        return 0;
    }
    if (!NoteSetAssign(&NoteRangeSet, saved, false, false)) return 0;
    if (start != nullptr) *start = NoteRangeSet->start;
    if (end != nullptr) *end = NoteRangeSet->end;
    return 1;
}

uint32_t NoteSelectionSavedSetId(int32_t track, bool create) {
    DLTrack* record = SavedTrack(track);
    return record == nullptr ? 0 : SavedSetId(&record->selectionSetId, track, create);
}

uint32_t NoteSelectionSavedRangeId(int32_t track, bool create) {
    DLTrack* record = SavedTrack(track);
    return record == nullptr ? 0 : SavedSetId(&record->rangeSetId, track, create);
}

uint32_t NoteSelectionDropSaved(int32_t track) {
    DLTrack* record = SavedTrack(track);
    return record == nullptr ? 0 : DropRecorded(&record->selectionSetId);
}

uint32_t NoteSelectionDropSavedRange(int32_t track) {
    DLTrack* record = SavedTrack(track);
    return record == nullptr ? 0 : DropRecorded(&record->rangeSetId);
}

NoteSet* NoteSelectionOfTrack(int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    // Any state but a native command looks at the saved set first, idling in the Tk loop included.
    // With state 3 and a findable set 7 recorded for track 2, the answer is set 7, even if track 0
    // is current.
    if (ScriptContextState != kContextNativeCommand && resolved >= 0) {
        NoteSet* saved = RecordedSet(DLTracks[resolved].selectionSetId);
        if (saved != nullptr) return saved;
    }
    // The live selection belongs to the current track alone: with track 0 current, asking for
    // track 2 without a saved set gives null.
    return resolved >= 0 && resolved == DLCurrentTrack ? NoteSelectionSet : nullptr;
}

NoteSet* NoteRangeOfTrack(int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    // Same order as in NoteSelectionOfTrack: the saved range first outside native commands, then
    // the live range for the current track only.
    if (ScriptContextState != kContextNativeCommand && resolved >= 0) {
        NoteSet* saved = RecordedSet(DLTracks[resolved].rangeSetId);
        if (saved != nullptr) return saved;
    }
    return resolved >= 0 && resolved == DLCurrentTrack ? NoteRangeSet : nullptr;
}
