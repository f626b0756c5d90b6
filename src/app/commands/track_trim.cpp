// Trimming a track to its notes and transposing it (see track_trim.h). Main thread.
#include "app/commands/track_trim.h"

#include <algorithm>

#include "document/selection/bar_selection.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_modified.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_time_range_edits.h"
#include "editor/notes/note_transpose.h"
#include "document/view_ranges.h"
#include "platform/message_by_key.h"
#include "storage/undo_change_set.h"

namespace {

// The last visible notes whose ends decide where the trimmed track ends.
constexpr uint32_t kTrimEndNotes = 32;

}  // namespace

void DLTrimTrackToNotes() {
    const DLTrack* track = DLTrackRecord(-1);
    const uint32_t count = track != nullptr ? track->noteLists[0].count : 0;
    const DLNote* notes = count > 0 ? track->noteLists[0].notes : nullptr;
    int32_t first = -1;
    for (uint32_t i = 0; i < count && first < 0; ++i) {
        if (DLNoteIsVisible(&notes[i], DLCurrentTrack, false, false)) first = static_cast<int32_t>(i);
    }
    if (first < 0) {
        ShowMessageByKey(0, "ER_DLneed1note");
        return;
    }
    float end = 0.0f;
    uint32_t seen = 0;
    for (uint32_t i = count; i-- > 0 && seen < kTrimEndNotes;) {
        if (!DLNoteIsVisible(&notes[i], DLCurrentTrack, false, false)) continue;
        end = std::max(end, notes[i].placementEnd);
        ++seen;
    }
    const float start = notes[first].placementStart;
    DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    // The tail goes first, so the start's cut does not move the end it was measured at.
    const float trackEnd = static_cast<float>(DLTrackDuration(-1));
    if (trackEnd > end) DLDeleteTimeRange(end, trackEnd - end);
    if (start > 0.0f) DLDeleteTimeRange(0.0f, start);
    NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearKeepEffectEdit);
    ClearSelectedBars();
    DLTrackSetModified(-1, 1);
}

void DLTransposeTrack(int32_t track, float semitones) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    const float lowest = FullPitchRange[0];
    const float highest = FullPitchRange[1];
    const DLNoteList& list = DLTracks[resolved].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const float pitch = list.notes[i].part.pitch + semitones;
        if (pitch < lowest || pitch > highest) continue;
        // The whole note, re-rendered, its formants left where they are.
        TransposeNote(resolved, i, 0, 0, 0, 0, 1, 0, -1, -1, true, false, semitones);
    }
}
