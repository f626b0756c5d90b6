// The saved selection and range of each track (see saved_selection.h).
#include "document/selection/saved_selection.h"

#include <algorithm>
#include <vector>

#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/script_context_state.h"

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
    NoteSet* saved = RecordedSet(*recordedId);
    bool made = false;
    if (saved == nullptr) {
        const uint32_t capacity = std::max<uint32_t>(1, source == nullptr ? 0 : source->count);
        saved = NoteSetAppendNew(static_cast<int16_t>(track), capacity, true);
        if (saved == nullptr) return 0;
        made = true;
    }
    if (!NoteSetAssign(&saved, source, false, false)) {
        if (made) NoteSetRemove(saved->id);
        return 0;
    }
    *recordedId = saved->id;
    return 1;
}

uint32_t SavedSetId(uint32_t* recordedId, int32_t track, bool create) {
    if (*recordedId != 0 || !create) return *recordedId;
    NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(track), 1, true);
    if (set == nullptr) return 0;
    *recordedId = set->id;
    return set->id;
}

uint32_t DropRecorded(uint32_t* recordedId) {
    const uint32_t removed = *recordedId == 0 ? 0 : NoteSetRemove(*recordedId);
    *recordedId = 0;
    return removed;
}

// The list a script call was given for a whole-time selection, to tell at its end whether the script
// changed it; empty when the call's selection was not a whole-time one.
struct WholeTimeExpansion {
    int32_t track = -1;
    std::vector<uint32_t> notes;
    float end = -1.0f;
};
WholeTimeExpansion LastExpansion;

bool IsWholeTimeSelection(const NoteSet* selection) {
    return selection != nullptr && SelectionCoversAll && selection->count == 0 && selection->start <= 0.0f &&
           selection->end >= kWholeRangeEnd;
}

// Fills saved with the notes a whole-time selection of the track stands for; its extent runs from 0 to
// the later of the track's duration and its latest listed note. False when memory fails.
bool ExpandWholeTime(NoteSet* saved, int32_t track) {
    const DLNoteList& list = DLTracks[track].noteLists[0];
    std::vector<uint32_t> notes;
    float end = static_cast<float>(DLTrackDuration(track));
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (!DLNoteIsVisible(&note, track, true, false) || NoteIsOnLockedLayer(&note, track, 0)) continue;
        notes.push_back(i);
        end = std::max(end, note.placementEnd);
    }
    if (notes.size() > saved->capacity && !NoteSetGrow(saved, static_cast<uint32_t>(notes.size()))) return false;
    std::copy(notes.begin(), notes.end(), saved->indexes);
    saved->count = static_cast<uint32_t>(notes.size());
    saved->start = 0.0f;
    saved->end = end;
    LastExpansion = {track, std::move(notes), end};
    return true;
}

bool StillTheExpansion(const NoteSet* saved, int32_t track) {
    return saved != nullptr && LastExpansion.track == track && saved->end == LastExpansion.end &&
           saved->start == 0.0f && std::equal(saved->indexes, saved->indexes + saved->count,
                                              LastExpansion.notes.begin(), LastExpansion.notes.end());
}

}  // namespace

uint32_t NoteSelectionSaveForScript(int32_t track) {
    LastExpansion = {};
    const bool wholeTime = track == DLCurrentTrack && IsWholeTimeSelection(NoteSelectionSet);
    const uint32_t saved = NoteSelectionSave(track);
    if (saved == 0 || !wholeTime) return saved;
    return ExpandWholeTime(RecordedSet(DLTracks[track].selectionSetId), track) ? 1 : 0;
}

uint32_t NoteSelectionRestoreAfterScript(int32_t track) {
    DLTrack* record = SavedTrack(track);
    if (record == nullptr || NoteSelectionSet == nullptr) return 0;
    if (!StillTheExpansion(RecordedSet(record->selectionSetId), track)) return NoteSelectionRestore(track);
    // The script left the whole-time selection alone: it stays what the user made.
    NoteSelectionSet->count = 0;
    NoteSelectionSet->start = 0.0f;
    NoteSelectionSet->end = kWholeRangeEnd;
    return 1;
}

uint32_t NoteSelectionSave(int32_t track) {
    DLTrack* record = SavedTrack(track);
    if (record == nullptr || NoteSelectionSet == nullptr) return 0;
    return CopyIntoRecorded(&record->selectionSetId, track, NoteSelectionSet);
}

uint32_t NoteSelectionRestore(int32_t track) {
    DLTrack* record = SavedTrack(track);
    if (record == nullptr || NoteSelectionSet == nullptr) return 0;
    return NoteSetAssign(&NoteSelectionSet, RecordedSet(record->selectionSetId), false, false);
}

uint32_t NoteSelectionSaveRange(int32_t track, float start, float end) {
    DLTrack* record = SavedTrack(track);
    if (record == nullptr || NoteRangeSet == nullptr) return 0;
    NoteRangeSet->start = start;
    NoteRangeSet->end = end;
    return CopyIntoRecorded(&record->rangeSetId, track, NoteRangeSet);
}

uint32_t NoteSelectionRestoreRange(int32_t track, float* start, float* end) {
    DLTrack* record = SavedTrack(track);
    if (record == nullptr || NoteRangeSet == nullptr) return 0;
    const NoteSet* saved = RecordedSet(record->rangeSetId);
    if (saved == nullptr) {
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
    if (ScriptContextState != kContextNativeCommand && resolved >= 0) {
        NoteSet* saved = RecordedSet(DLTracks[resolved].selectionSetId);
        if (saved != nullptr) return saved;
    }
    return resolved >= 0 && resolved == DLCurrentTrack ? NoteSelectionSet : nullptr;
}

NoteSet* NoteRangeOfTrack(int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    if (ScriptContextState != kContextNativeCommand && resolved >= 0) {
        NoteSet* saved = RecordedSet(DLTracks[resolved].rangeSetId);
        if (saved != nullptr) return saved;
    }
    return resolved >= 0 && resolved == DLCurrentTrack ? NoteRangeSet : nullptr;
}
