// Per-note render caches: the rendered copies of a note body that the mixer keeps, hung on the body
// (DLNoteData::renderCache). Relies on document/note_data.h. The caches are guarded by the
// render-cache lock, the second lock of the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// Drops the body's rendered copies over the frame range (fromFrame, toFrame; -1, -1 = the whole
// note) and destroys them; afterwards the body has no render cache. Null is allowed.
void NoteRenderCacheRelease(DLNoteData* body, int32_t fromFrame, int32_t toFrame);
