// Emptying one track slot in place (see track_clear.h). Main thread.
#include "document/tracks/track_clear.h"

#include <cassert>

#include "document/notes/note_list.h"
#include "document/tracks/track_table.h"

void DLClearTrack(int32_t track, uint32_t keepArrays) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    DLFreeNoteLists(record, keepArrays);
    DLTrackFreeContents(record);
    assert(TrackTableIsValid());
}
