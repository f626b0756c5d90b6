// Emptying one track slot in place, for a reader that fills the same slot again (the reset of one
// document before its project file is read back). Relies on document/tracks/track_table.h and
// document/notes/note_list.h. Takes the edit lock. Main thread.
#pragma once

#include <cstdint>

// Empties one counted track in place: DLFreeNoteLists(record, keepArrays) (groups, notes, background
// image) and DLTrackFreeContents (layers, effects, markers, tables). The slot stays counted and keeps
// its index, audio source and temporary files. Nothing for a bad index.
void DLClearTrack(int32_t track, uint32_t keepArrays);
