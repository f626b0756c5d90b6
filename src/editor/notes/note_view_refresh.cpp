// What the editing view redraws after notes change (see note_view_refresh.h).
#include "editor/notes/note_view_refresh.h"

#include "audio_io/input_layers/live_note_table.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_image_build.h"
#include "editor/notes/note_image_cache.h"
#include "platform/task.h"

bool ChordTrackDirty = false;

namespace {

// Holds NoteImageCacheMutex for a scope when asked.
class RefreshLock {
public:
    explicit RefreshLock(bool take) {
        // taken records whether the wait succeeded, so the destructor releases the mutex only when
        // this object acquired it.
        if (take && NoteImageCacheMutex != nullptr) taken = WaitForMutex(&NoteImageCacheMutex, kWaitForever) == 0;
    }
    ~RefreshLock() {
        if (taken) ReleaseMutex(&NoteImageCacheMutex);
    }
    // A copy would release the same mutex a second time.
    RefreshLock(const RefreshLock&) = delete;
    RefreshLock& operator=(const RefreshLock&) = delete;

private:
    bool taken = false;
};

// Rebuilds the note's image in place when it has one.
void RebuildImageOf(DLNote* note) {
    NoteImageCacheEntry* entry = NoteImageCacheFind(note, 1);
    if (entry == nullptr) return;
    NoteImageBuild(note, note->part.body, entry, 0, false, -1, nullptr, nullptr);
}

}  // namespace

void RefreshNoteSetImages(bool lock, const NoteSet* set) {
    if (set == nullptr) set = NoteSelectionSet;
    if (set == nullptr) return;
    // A set above the limit is not rebuilt note by note; the cache is cleared instead. A set
    // exactly at the limit is still rebuilt.
    if (set->count > kNoteSetImageRefreshLimit) {
        NoteImageCacheClear(-1, false);
        return;
    }
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    RefreshLock held(lock);
    DLNoteList& list = track->noteLists[0];
    for (uint32_t k = 0; k < set->count; ++k) {
        // Indexes beyond the current list are skipped, so a set that no longer matches the list
        // cannot read past its end.
        if (set->indexes[k] < list.count) RebuildImageOf(&list.notes[set->indexes[k]]);
    }
}

void RefreshTrackNoteImages(bool lock) {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    RefreshLock held(lock);
    DLNoteList& list = track->noteLists[0];
    // Covers the whole list with no size limit, unlike the refresh of a set.
    for (uint32_t i = 0; i < list.count; ++i) RebuildImageOf(&list.notes[i]);
}

void RefreshInputLayerNoteImages(int32_t index) {
    // The sign test comes first because a negative index, which stands for the whole table, would
    // turn into a huge value in the unsigned comparison.
    if (DLCurrentTrack < 0 || (index >= 0 && static_cast<size_t>(index) >= DLLiveNoteTable.size())) return;
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    RefreshLock held(true);
    DLNoteList& list = track->noteLists[0];
    const size_t first = index < 0 ? 0 : static_cast<size_t>(index);
    // The range is half open: index 3 visits only entry 3, and a negative index visits entries 0
    // up to the table's size.
    const size_t end = index < 0 ? DLLiveNoteTable.size() : first + 1;
    for (size_t k = first; k < end; ++k) {
        const DLLiveNote& live = DLLiveNoteTable[k];
        // The table can hold notes of other tracks, whose indexes mean nothing in this list, so
        // the track is compared before the index is used.
        if (static_cast<int32_t>(live.track) == DLCurrentTrack && live.noteIndex < list.count) {
            RebuildImageOf(&list.notes[live.noteIndex]);
        }
    }
}
