// The track a note set's indexes refer to: the current track for a set of the current document, else
// the set's own track. Relies on document/notes/note_set.h for the set's track and Fep id and on
// document/tracks/track_table.h for the current track. Reads only; main thread or under the edit lock.
#pragma once

#include <cstdint>

struct NoteSet;

// The track a note set's indexes refer to: DLCurrentTrack when the set's Fep id is 0, else the set's
// own track field; -1 when that is negative (the set's Fep is not loaded) or the set is null.
int32_t DLTargetTrack(const NoteSet* set);
