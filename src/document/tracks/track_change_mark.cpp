// Marking a track's owner as changed or saved (see track_change_mark.h). Main thread.
#include "document/tracks/track_change_mark.h"

#include "document/change_marking.h"
#include "document/document_changes.h"
#include "document/tracks/track_modified.h"
#include "document/tracks/track_table.h"

// Counts change marks and passes each on to the track's owner, with a title announcement first
// when the current track is concerned.
uint32_t TrackChangeMarks = 0;

void DLTrackMarkChanged(int32_t saved, int32_t track) {
    // Counted before the early returns, so suppressed calls and bad tracks count too.
    ++TrackChangeMarks;
    if (ChangeMarkingSuppressed()) return;
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    if (resolved == DLCurrentTrack) AnnounceDocumentChange({DocumentChange::MainWindowTitle});
    DLTrackSetModified(resolved, saved == 0 ? 1 : 0);
}
