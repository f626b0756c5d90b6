// The Duplicate command (see selection_duplicate.h). Grid position g of bar b lies at
// G(b, g) = bar start + F(g) x bar length, F(0) = 0 and F(g) = table entry g - 1, so a bar has
// P = N + 1 positions and G(b, P) is its end; bars at or past the bar count continue at the last bar's
// length (2 s without bars). Main thread.
#include "document/selection/selection_duplicate.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "document/timing/bar_grid_index.h"
#include "document/timing/bar_lines.h"
#include "document/timing/bar_positions.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_list_queries.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_splitting.h"
#include "document/selection/range_copy.h"
#include "document/selection/range_delete.h"
#include "document/selection/range_edit_hooks.h"
#include "document/selection/range_stretch.h"
#include "document/script_index_notices.h"
#include "document/tracks/track_beats.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"

namespace {

// The length of a bar past the last one when a track has no bars.
constexpr float kBarLengthWithoutBars = 2.0f;

// The grid of the current track's bars.
struct Grid {
    const DLTrack* track;
    BeatGridEntry table[kMaxBeatSubdivisions + 1];
    uint32_t n;  // points inside a bar; P = n + 1 positions

    float LastLength() const {
        if (track->barCount == 0) return kBarLengthWithoutBars;
        const uint32_t last = track->barCount - 1;
        return DLBarLineTime(last, -1) - DLBarStart(last, -1);
    }
    float BarStart(int32_t b) const {
        if (b <= 0) return track->startTime;
        if (static_cast<uint32_t>(b) <= track->barCount) return DLBarStart(static_cast<uint32_t>(b), -1);
        const float end = track->barCount > 0 ? DLBarLineTime(track->barCount - 1, -1) : track->startTime;
        return end + LastLength() * static_cast<float>(static_cast<uint32_t>(b) - track->barCount);
    }
    float BarLength(int32_t b) const {
        if (b >= 0 && static_cast<uint32_t>(b) < track->barCount) {
            return DLBarLineTime(static_cast<uint32_t>(b), -1) - BarStart(b);
        }
        return LastLength();
    }
    double F(uint32_t g) const { return g == 0 ? 0.0 : table[std::min(g - 1, n)].fraction; }
    float At(int32_t b, uint32_t g) const {
        return BarStart(b) + static_cast<float>(F(g)) * BarLength(b);
    }
    // The first entry whose fraction exceeds time's fraction of bar b plus (or minus) 0.01; n when none.
    uint32_t IndexAfter(int32_t b, float time, double bias) const {
        return BarGridIndexAt(BarStart(b), BarLength(b), table, n, time, bias);
    }
};

// The bar holding time on the current track: -1 more than 1 ms before the start or without bars;
// else the first bar whose line lies more than 1 ms after the time, the last when none does.
int32_t BarIndexAtTimeTol(const DLTrack* track, float time) {
    if (track->barCount == 0 || time < track->startTime - 0.001f) return -1;
    for (uint32_t i = 0; i < track->barCount; ++i) {
        if (DLBarLineTime(i, -1) > time + 0.001f) return static_cast<int32_t>(i);
    }
    return static_cast<int32_t>(track->barCount) - 1;
}

// Appends bar lines at the last bar's length until bar `bar` has its line; tells the script bars.
void AppendBarsThrough(int32_t track, int32_t bar, const Grid& grid) {
    const uint32_t oldCount = DLTracks[track].barCount;
    if (bar < 0 || static_cast<uint32_t>(bar) < oldCount) return;
    const float length = grid.LastLength();
    float line = oldCount > 0 ? DLBarLineTime(oldCount - 1, track) : DLTracks[track].startTime;
    for (uint32_t n = oldCount; n <= static_cast<uint32_t>(bar); ++n) {
        line += length;
        if (DLSetBarLine(n, track, line) == 0) break;
    }
    const uint32_t added = DLTracks[track].barCount - oldCount;
    if (added > 0) ScriptShiftBarIndices(FepIdOfTrack(track), oldCount, static_cast<int32_t>(added));
}

// Takes the edit lock and the note image mutex, and gives them back in reverse order on every path.
class DuplicateLocks {
public:
    DuplicateLocks() {
        EditLock();
        WaitForMutex(&NoteImageCacheMutex, kWaitForever);
    }
    ~DuplicateLocks() {
        ReleaseMutex(&NoteImageCacheMutex);
        EditUnlock();
    }
    DuplicateLocks(const DuplicateLocks&) = delete;
    DuplicateLocks& operator=(const DuplicateLocks&) = delete;
};

}  // namespace

void DuplicateSelection(const BeatGridEntry* beatGrid, uint32_t subdivisions) {
    TrackCommandStopPreview();
    NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr || !(selection->end >= 0.0f && selection->end > selection->start + 0.001f)) return;
    DuplicateLocks locks;
    const int32_t track = DLResolveTrack(-1);
    if (track < 0) return;
    const DLTrack* record = &DLTracks[track];

    // Source span [a, z].
    const bool hasNotes = selection->count > 0;
    float a = selection->start;
    float z = selection->end;
    if (hasNotes) {
        a = 16777216.0f;
        z = 0.0f;
        const DLNoteList& list = record->noteLists[0];
        for (uint32_t k = 0; k < selection->count; ++k) {
            if (selection->indexes[k] >= list.count) continue;
            a = std::min(a, list.notes[selection->indexes[k]].placementStart);
            z = std::max(z, list.notes[selection->indexes[k]].placementEnd);
        }
        if (selection->end >= 0.0f && selection->start + 0.001f < selection->end) {
            a = std::max(a, selection->start);
            z = std::min(z, selection->end);
            selection->start = std::max(selection->start, a);
            selection->end = std::min(selection->end, z);
        }
    }

    Grid grid{};
    grid.track = record;
    if (beatGrid != nullptr && subdivisions <= kMaxBeatSubdivisions) {
        std::copy(beatGrid, beatGrid + subdivisions + 1, grid.table);
        grid.n = subdivisions;
    } else {
        grid.table[0] = BeatGridEntry{1.0, 0};
        grid.n = 0;
    }
    const uint32_t positions = grid.n + 1;

    // Source grid steps from (b0, s0) to (b1, s1).
    const int32_t b0 = BarIndexAtTimeTol(record, a);
    if (b0 < 0) return;
    const uint32_t s0 = grid.IndexAfter(b0, a, 0.01);
    const float half = static_cast<float>(DLTrackBeatDuration(z, -1)) / static_cast<float>(positions) / 2.0f;
    const uint32_t before = DLBarStartingBefore(-1, z - half);
    if (before == kNoBar) return;
    const int32_t b1 = static_cast<int32_t>(before);
    const uint32_t s1 = grid.IndexAfter(b1, z - half, -0.01);
    int64_t steps = 0;
    for (int32_t b = b0; b <= b1; ++b) {
        steps += static_cast<int64_t>(b == b1 ? s1 + 1 : positions) - static_cast<int64_t>(b == b0 ? s0 : 0);
    }
    if (steps <= 0) return;

    // The phase of a within its step, kept at the destination.
    const float stepStart = grid.At(b0, s0);
    const float stepLength = grid.At(b0, s0 + 1) - stepStart;
    const float phase = stepLength > 0.0f ? (a - stepStart) / stepLength : 0.0f;

    // Destination: from (b1, s1), or the next step when that would not lie after the source.
    int32_t bar = b1;
    uint32_t g = s1;
    float d = grid.At(bar, g) + phase * (grid.At(bar, g + 1) - grid.At(bar, g));
    if (d <= z - 0.001f) {
        g = s1 + 1;
        if (g >= positions) {
            bar = b1 + 1;
            g = 0;
        }
        d = grid.At(bar, g) + phase * (grid.At(bar, g + 1) - grid.At(bar, g));
    }
    int64_t e = static_cast<int64_t>(g) + steps - 1;
    int32_t endBar = bar;
    while (e >= static_cast<int64_t>(positions)) {
        ++endBar;
        e -= positions;
    }
    const float d0 = grid.At(bar, g);
    const float d1 = grid.At(endBar, static_cast<uint32_t>(e) + 1);
    const float sourceGridEnd = grid.At(b1, s1 + 1);

    // The source set; without selected notes the notes at the destination make room first.
    uint32_t sourceId = selection->id;
    if (!hasNotes) {
        const uint32_t there = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false,
                                                         false, false, nullptr, 0, d0, d1);
        NoteSet* present = NoteSetFind(there);
        if (present != nullptr && present->count > 0) {
            RangeEditStoreSetUndo(present);
            NoteSetDelete(there, false, 0);
        } else {
            TrackCommandStoreUndoStep();
        }
        NoteSetRemove(there);
        sourceId = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false, false, false,
                                             nullptr, 0, selection->start, selection->end);
        if (NoteSetFind(sourceId) == nullptr) return;
    } else {
        TrackCommandStoreUndoStep();
    }

    AppendBarsThrough(track, endBar, grid);

    const uint32_t copyId = NoteSetCopyTo(sourceId, track, false, true, false, d);
    NoteSet* copy = NoteSetFind(copyId);
    if (copy != nullptr) {
        const float span = sourceGridEnd - stepStart;
        if (span > 0.0f) NoteSetStretch(copyId, false, true, false, false, d + (d1 - d0) * (copy->end - copy->start) / span);
        if (!hasNotes) {
            selection->start = copy->start;
            selection->end = copy->end;
            NoteSetSplitAtRange(copy, true, true, true, 0, nullptr, false);
        } else {
            if (selection->capacity < copy->count) {
                auto* grown = static_cast<uint32_t*>(
                    std::realloc(selection->indexes, sizeof(uint32_t) * (copy->count + kNoteSetGrowth)));
                if (grown != nullptr) {
                    selection->indexes = grown;
                    selection->capacity = copy->count + kNoteSetGrowth;
                }
            }
            const uint32_t count = std::min(copy->count, selection->capacity);
            std::copy(copy->indexes, copy->indexes + count, selection->indexes);
            selection->count = count;
            selection->start = copy->start;
            selection->end = copy->end;
        }
        NoteCommandScrollToTime(selection->end, selection->end);
        NoteSetRemove(copyId);
    }
    if (!hasNotes) NoteSetRemove(sourceId);

    DLSortNotes(0, track, 0, 0, 0, true);
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    AnnounceDocumentChange({DocumentChange::TrackChanged, track});
}
