// Emptying one track slot in place (see track_clear.h). Main thread.
#include "document/track_clear.h"

#include <cassert>

#include "document/note_list.h"
#include "document/track_table.h"

void DLClearTrack(int32_t track, uint32_t keepArrays) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    DLFreeNoteLists(record, keepArrays);
    DLTrackFreeContents(record);
    assert(TrackTableIsValid());
}
