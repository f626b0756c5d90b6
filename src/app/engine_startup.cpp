// Engine start-up and document reset (see engine_startup.h). Relies on document/track_table.h for the
// current track index.
#include "app/engine_startup.h"

#include "document/track_table.h"

int32_t MaxWithCurrentTrack(int32_t index) { return index > DLCurrentTrack ? index : DLCurrentTrack; }
