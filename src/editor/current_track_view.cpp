// The track the editing view shows (see current_track_view.h). Main thread.
#include "editor/current_track_view.h"

#include "document/selection.h"
#include "document/track_table.h"
#include "editor/bar_selection.h"

bool SetCurrentTrackView(int32_t track, int32_t flag) {
    (void)flag;
    if (track < 0 || DLTrackRecord(track) == nullptr) return false;
    DLCurrentTrack = track;
    NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearKeepEffectEdit);
    ViewSelectedBarCount = 0;
    return true;
}
