// The pitch axis's per-column cache (see pitch_column_cache.h).
#include "editor/pitch_column_cache.h"

#include "editor/note_image_cache.h"
#include "editor/pitch_axis_layout.h"

void FlushPitchColumnCache() {
    MutexGuard images(&NoteImageCacheMutex);
    PitchAxisTableStale = 1;
}
