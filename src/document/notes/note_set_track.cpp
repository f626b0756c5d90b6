// The track a note set refers to (see note_set_track.h).
#include "document/notes/note_set_track.h"

#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"

int32_t DLTargetTrack(const NoteSet* set) {
    if (set == nullptr) return -1;
    if (set->fepId == 0) return DLCurrentTrack;
    return set->track < 0 ? -1 : set->track;
}
