// The tempo tracker's note list (see tempo_note_list.h).
#include "recognition/tempo/tempo_note_list.h"

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

// Each entry is only a position, resolved against the current track at the moment of the call, so
// it is checked again against that track's present note count before a note is read.
std::vector<uint32_t> TempoNoteIndexList;

bool TempoListedNoteTimes(uint32_t k, float* start, float* end) {
    if (k >= TempoNoteIndexList.size()) return false;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return false;
    const DLNoteList& list = track->noteLists[0];
    const uint32_t position = TempoNoteIndexList[k];
    if (list.notes == nullptr || position >= list.count) return false;
    *start = list.notes[position].start;
    *end = list.notes[position].end;
    return true;
}
