// Per-note render caches: the rendered copies of a note body that the mixer keeps, hung on the body
// (DLNoteData::renderCache). Relies on document/note_data.h. The caches are guarded by the
// render-cache lock, the second lock of the edit lock.
#pragma once

#include <cstdint>

#include "platform/mutex.h"

struct DLNoteData;

// The render-cache lock: guards the bodies' render caches and the mixer's tables. Null until the
// engine creates it at start-up (after EditMutex); the edit lock takes it second once it exists.
extern MutexHandle RenderCacheMutex;

// Drops the body's rendered copies over the frame range (fromFrame, toFrame; -1, -1 = the whole
// note) and destroys them; afterwards the body has no render cache. Null is allowed.
void NoteRenderCacheRelease(DLNoteData* body, int32_t fromFrame, int32_t toFrame);
