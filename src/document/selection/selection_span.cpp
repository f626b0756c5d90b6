// The selection's extent in bars and playback time (see selection_span.h). Main thread.
#include "document/selection/selection_span.h"

#include <algorithm>
#include <cmath>

#include "document/timing/bar_lines.h"
#include "document/selection/bar_selection.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/selection/selection.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"

namespace {

// Times within a millisecond of a bar line count as on it.
constexpr float kOnLine = 0.001f;

// The selected note with the lowest (or highest) index on the selection's track; null when none.
const DLNote* SelectedNoteAtEdge(bool highest) {
    const NoteSet* set = NoteSelectionSet;
    const DLTrack* record = set != nullptr ? DLTrackRecord(DLTargetTrack(set)) : nullptr;
    // A null set also leaves record null, so the count is read only when there is a set.
    if (record == nullptr || set->count == 0) return nullptr;
    const DLNoteList& list = record->noteLists[0];
    const DLNote* found = nullptr;
    uint32_t at = 0;
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[k];
        if (index >= list.count) continue;
        // The first valid index is taken whatever its value, and later ones must beat it, so the
        // order of the set does not matter. Indexes 7, 3, 9 give note 3 for the lowest and note 9
        // for the highest.
        if (found == nullptr || (highest ? index > at : index < at)) {
            found = &list.notes[index];
            at = index;
        }
    }
    return found;
}

float TrackEnd() {
    return static_cast<float>(DLTrackDuration(-1));
}

// The time, or the clicked bar line's when the time is the track's end and a bar line was clicked.
float OrBarMarker(float time) {
    // The end of the track is also what the playback functions fall back to when nothing is
    // selected, which is how a clicked bar line comes into play. A selection that really reaches
    // the track's end is treated the same way.
    if (std::fabs(time - TrackEnd()) > kOnLine) return time;
    const float marker = LastSelectedBarTime();
    return marker >= 0.0f ? marker : time;
}

}  // namespace

bool NoteSelectionHasNotes(bool acceptRange) {
    const NoteSet* set = NoteSelectionSet;
    if (set == nullptr) return false;
    if (set->count != 0) return true;
    // The test on the end rejects an unset range; the length test rejects a mere point in time.
    return acceptRange && set->end >= 0.0f && set->end - set->start > 0.0f;
}

void SelectionBarSpan(float* start, float* end, int32_t* firstBar, int32_t* barCount, bool oneBeatTolerance,
                      const NoteSet* set) {
    if (set == nullptr) set = NoteSelectionSet;
    const DLTrack* notesTrack = set != nullptr ? DLTrackRecord(DLTargetTrack(set)) : nullptr;
    bool any = false;
    float lo = 0.0f;
    float hi = 0.0f;
    if (notesTrack != nullptr) {
        const DLNoteList& list = notesTrack->noteLists[0];
        for (uint32_t k = 0; k < set->count; ++k) {
            if (set->indexes[k] >= list.count) continue;
            const float at = list.notes[set->indexes[k]].placementStart;
            lo = any ? std::min(lo, at) : at;
            hi = any ? std::max(hi, at) : at;
            any = true;
        }
    }
    if (!any) {
        *start = *end = -1.0f;
        return;
    }
    const DLTrack* current = DLTrackRecord(-1);
    const DLTrack* metreTrack = current != nullptr ? current : DLTrackRecord(0);
    const float numerator = metreTrack != nullptr && metreTrack->timeSigNumerator > 0
                                ? static_cast<float>(metreTrack->timeSigNumerator)
                                : 4.0f;
    const float trackEnd = TrackEnd();
    const float trackStart = current != nullptr ? current->startTime : 0.0f;
    const uint32_t bars = current != nullptr ? current->barCount : 0;
    // One past the last line yields the track's end, so line(i + 1) below has a value for the last
    // bar line too.
    auto line = [&](uint32_t i) { return i < bars ? DLBarLineTime(i, -1) : trackEnd; };
    // A bar of 2 seconds with numerator 4 gives a beat of 0.5 seconds.
    auto beat = [&](uint32_t i) { return (DLBarLineTime(i, -1) - DLBarStart(i, -1)) / numerator; };

    float spanStart = 0.0f;
    float spanEnd = trackEnd;
    int32_t first = -1;
    int32_t count = 1;
    // The lead-in lets a note that starts up to one beat before the track's start still count into
    // bar 0.
    const float leadIn = oneBeatTolerance && bars > 0 ? beat(0) : 0.0f;
    if (lo >= trackStart - leadIn - kOnLine) {
        spanStart = trackStart;
        first = 0;
        spanEnd = line(0);
    }
    if (bars > 0) {
        if (hi >= trackStart + leadIn) spanEnd = line(0);
        for (uint32_t i = 0; i < bars; ++i) {
            const float before = oneBeatTolerance ? beat(i) : 0.0f;
            // Each later line that passes overwrites the earlier result, so the last line at or
            // before the lowest start wins, and the count restarts at 1 with it. With a line at 4
            // and a beat of 0.5, a note at 3.6 already belongs to the bar that begins at 4.
            if (line(i) - before - kOnLine <= lo) {
                spanStart = line(i);
                first = static_cast<int32_t>(i) + 1;
                spanEnd = line(i + 1);
                count = 1;
            }
            // The beat comes from the bar after the line, where the note would lie; the last line
            // has no such bar and uses the one before it. With a line at 4 and a beat of 0.5, a
            // highest start of 4.3 does not add the next bar, but 4.5 does.
            const float into = oneBeatTolerance ? (i + 1 < bars ? beat(i + 1) : beat(i)) : 0.0f;
            if (line(i) + into - kOnLine <= hi) {
                spanEnd = line(i + 1);
                // Counts bars first to i + 1, both included: first 1 and i = 1 give 2.
                count = static_cast<int32_t>(i) - first + 2;
            }
        }
    }
    *start = spanStart;
    *end = spanEnd;
    *firstBar = first;
    *barCount = count;
}

float PlaybackRangeStart(bool endAsFallback) {
    const float fallback = endAsFallback ? TrackEnd() : 0.0f;
    const NoteSet* set = NoteSelectionSet;
    if (SelectionByTimeRange) {
        // In range mode the notes are not consulted, even when the range is unset. A range from
        // -0.5 to 3 starts playback at 0.
        return set != nullptr && set->end >= 0.0f ? std::max(0.0f, set->start) : fallback;
    }
    const DLNote* note = SelectedNoteAtEdge(false);
    return note != nullptr ? note->placementStart : fallback;
}

float PlaybackRangeEnd() {
    const NoteSet* set = NoteSelectionSet;
    if (SelectionByTimeRange) {
        if (set != nullptr && set->end >= 0.0f) return set->end;
    } else {
        const DLNote* note = SelectedNoteAtEdge(true);
        // The note is chosen by index, not by comparing ends: if note 4 ends at 9 and note 5 at 8,
        // the answer is 8.
        if (note != nullptr) return note->placementEnd;
    }
    return TrackEnd();
}

float PlaybackStartOrBarMarker() {
    // The track's end is requested as the fallback because OrBarMarker replaces only times close
    // to it; a fallback of 0 would normally hide the clicked bar line.
    return OrBarMarker(PlaybackRangeStart(true));
}

float PlaybackEndOrBarMarker() {
    return OrBarMarker(PlaybackRangeEnd());
}
