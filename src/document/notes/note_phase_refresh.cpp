// Refreshing note phases (see note_phase_refresh.h).
#include "document/notes/note_phase_refresh.h"

#include "document/harmonics/harmonic_phases.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

// Guards and forwards: a null note, one without parts, or a null or percussion body is left alone
// before NoteDataRebuildPhases runs. The track-wide function resolves the track once and passes
// that index on, so every note in the loop uses the same track.
void DLNoteRefreshData(DLNote* note, int32_t track, bool estimateStart) {
    if (note == nullptr || note->partCount == 0) return;
    DLNoteData* body = note->part.body;
    if (body == nullptr || NoteDataIsPercussion(body)) return;
    NoteDataRebuildPhases(body, track, estimateStart, DLNoteTimeStep(note, track));
}

void DLTrackRefreshAllNoteData(int32_t track) {
    const int32_t index = DLResolveTrack(track);
    if (index < 0) return;
    DLNoteList& list = DLTracks[index].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) DLNoteRefreshData(&list.notes[i], index, true);
}
