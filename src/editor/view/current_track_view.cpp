// The track the editing view shows (see current_track_view.h). Main thread.
#include "editor/view/current_track_view.h"

#include <algorithm>

#include "audio_io/input_device_layers.h"
#include "audio_io/playback/preview_playback.h"
#include "audio_io/playback/transport.h"
#include "audio_io/capture_offset.h"
#include "document/selection/bar_selection.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_image_cache.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/selection/selection_view_state.h"
#include "editor/view/track_rows.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_range.h"
#include "editor/view/view_scroll_state.h"

// Makes another track current: the refusals come first, then, under the edit lock and the note
// image cache lock, the old selection's times are saved, the state tied to the old track is reset
// and the saved times are put back. SavedTrackSwitchRange outlives the call, so a range can skip a
// track too short for it and return on a later switch.
float SavedTrackSwitchRange[2] = {-1.0f, -1.0f};

bool SetCurrentTrackView(int32_t track, int32_t fromPointer) {
    (void)fromPointer;
    if (DLIsInputLayerArmed() || DLIsPlayingMain() || DLIsCapturing(1)) return false;
    if (track < 0 || DLTrackRecord(track) == nullptr) return false;
    if (DLIsPreviewing()) DLStopPreviewPlayback(true, false);
    const bool changed = track != DLCurrentTrack;
    {
        EditLockGuard lock;
        NoteImageCacheLock cacheLock;
        NoteSet* s = NoteSelectionSet;
        // A selection without a time range leaves the saved pair alone, so an older range can
        // still come back.
        if (s != nullptr && s->end >= 0.0f) {
            SavedTrackSwitchRange[0] = s->start;
            SavedTrackSwitchRange[1] = s->end;
        }
        // Read before the resets below; the fraction is dropped, so 120.7 becomes 120.
        const float scrollX = static_cast<float>(static_cast<int32_t>(ViewScrollX));
        DLResetCaptureOffset();
        DLCurrentTrack = track;
        DLTrackResetCaptureOffset(track);
        NoteImageCacheClear(-1, false);
        NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearKeepEffectEdit);
        ViewSelectedBarCount = 0;
        s = NoteSelectionSet;
        if (s != nullptr) {
            // Only the start is tested: a saved range of 10 to 14 s returns whole on a 12 s track,
            // but not on an 8 s one.
            if (SavedTrackSwitchRange[1] >= 0.0f &&
                static_cast<double>(SavedTrackSwitchRange[0]) < DLTrackDuration(track)) {
                s->start = SavedTrackSwitchRange[0];
                s->end = SavedTrackSwitchRange[1];
                ViewRangeSelectionFlag = true;
            } else {
                s->start = s->end = -1.0f;
            }
        }
        ViewUpdateScrollRange();
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow.
        ViewScrollX = std::clamp(scrollX, 0.0f, static_cast<float>(std::max(0, ViewScrollMaxX)));
    }
    // Runs after both locks are released. Choosing the track already shown repeats the resets but
    // does not scroll to its row.
    if (changed) ScrollToTimeAndRow(-1.0f, track, false);
    return true;
}
