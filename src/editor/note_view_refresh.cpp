// What the editing view redraws after notes change (see note_view_refresh.h).
#include "editor/note_view_refresh.h"

#include "document/note_data.h"
#include "document/note_record.h"
#include "editor/note_image_cache.h"

bool ChordTrackDirty = false;

void NoteLayerMarkDirty(DLNote* note) {
    if (note == nullptr || note->part.body == nullptr) return;
    note->part.body->flags = static_cast<int16_t>(note->part.body->flags | kNoteDataRefreshRender);
}

void NoteImageCacheDropNote(const DLNote* note, uint32_t part, bool lock) {
    (void)part;
    (void)lock;
    if (note == nullptr) return;
    // Interim: without per-body entries, dropping everything keeps no stale image of the note.
    NoteImageCacheClear(-1, true);
}

void SelectionRedrawNoteImages() {
    // Interim: a deferred clear makes the view draw every image again.
    NoteImageCacheClear(-1, true);
}
