// Stepping between notes bar by bar (see bar_note_steps.h). Main thread.
#include "document/timing/bar_note_steps.h"

#include <algorithm>

#include "document/timing/bar_lines.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "document/notes/visible_note_walk.h"

namespace {

// The first bar line of the current track later than time; -1 when none is.
int32_t BarLineAfter(const DLTrack* track, float time) {
    for (uint32_t i = 0; i < track->barCount; ++i) {
        // Scanning in index order gives the earliest later line only while the bar lines ascend.
        if (DLBarLineTime(i, -1) > time) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

uint32_t NextNoteInNextBar(uint32_t noteIndex) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || noteIndex >= track->noteLists[0].count) return 0;
    const DLNoteList& list = track->noteLists[0];
    const int32_t bar = BarLineAfter(track, list.notes[noteIndex].placementEnd - 0.001f);
    // This path can return the note count, which is not a valid index.
    if (bar < 0) return std::min(list.count, NextVisibleNoteCurrent(noteIndex + 1));
    const float line = DLBarLineTime(static_cast<uint32_t>(bar), -1) - 0.001f;
    for (uint32_t i = noteIndex + 1; i < list.count; ++i) {
        if (list.notes[i].placementStart >= line && DLNoteIsVisible(&list.notes[i], DLCurrentTrack, false, false)) {
            return i;
        }
    }
    // The fallback skips the visibility test and is noteIndex itself when that is the last note.
    return list.count - 1;
}

uint32_t PrevNoteInPrevBar(uint32_t noteIndex) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || noteIndex >= track->noteLists[0].count) return 0;
    const DLNoteList& list = track->noteLists[0];
    const int32_t bar = BarLineAfter(track, list.notes[noteIndex].placementStart + 0.001f);
    if (bar < 0) return static_cast<uint32_t>(std::max(0, PrevVisibleNoteCurrent(static_cast<int32_t>(noteIndex) - 1)));
    const float barStart = DLBarStart(static_cast<uint32_t>(bar), -1) + 0.001f;
    // Testing before the decrement starts the walk at noteIndex - 1 and keeps the unsigned index
    // from wrapping at 0.
    for (uint32_t i = noteIndex; i-- > 0;) {
        if (list.notes[i].placementEnd <= barStart && DLNoteIsVisible(&list.notes[i], DLCurrentTrack, false, false)) {
            return i;
        }
    }
    return 0;
}
