// Opening and closing time at a position (see time_shifting.h). Main thread.
#include "document/timing/time_shifting.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "document/selection/edit_lock.h"
#include "document/feps/fep_list_queries.h"
#include "document/notes/note_access.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/selection/range_edit_hooks.h"
#include "document/script_index_notices.h"
#include "document/tracks/track_table.h"

namespace {

constexpr float kTimeTolerance = 0.001f;

// Moves the bar lines at or after p and adds the front line when the start time is at or after p.
void ShiftBarLines(int32_t track, DLTrack& record, float p, float delta) {
    for (uint32_t i = 0; i < record.barCount; ++i) {
        float& line = record.tables->barLineTimes[i];
        if (line >= p) line += delta;
    }
    if (record.startTime < p || record.barCount >= kMaxBarLines) return;
    DLTrackTables* tables = DLTrackTablesOf(&record);
    if (tables == nullptr) return;
    std::memmove(&tables->barLineTimes[1], &tables->barLineTimes[0], sizeof(float) * record.barCount);
    tables->barLineTimes[0] = record.startTime + delta;
    ++record.barCount;
    ScriptShiftBarIndices(FepIdOfTrack(track), 0, 1);
}

// Moves one end of a set's range as DLShiftTime says.
float ShiftSetTime(float value, float position, float delta) {
    if (delta >= 0.0f) return value >= position - kTimeTolerance ? value + delta : value;
    const float q = position + delta;
    return value >= q - kTimeTolerance ? std::max(q, value + delta) : value;
}

}  // namespace

void DLShiftTime(int32_t track, float position, float delta) {
    assert(MutexHeldByThisThread(&EditMutex));
    const int32_t t = DLResolveTrack(track);
    // Nothing opens or closes; a bar added in front would have no length.
    if (t < 0 || delta == 0.0f) return;
    DLTrack& record = DLTracks[t];
    ShiftBarLines(t, record, position - kTimeTolerance, delta);

    DLNoteList& list = record.noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        // Half a frame of slack: a note rounded onto the frame grid just before the position still
        // belongs to the material after it.
        const float from = position - (DLNoteTimeStep(&note, t) * 0.5f + kTimeTolerance);
        if (note.placementStart < from) continue;
        note.start += delta;
        note.end += delta;
        RangeEditApplyTimeEffects(&note, t);
    }

    for (NoteSet* set = NoteSelectionSet; set != nullptr; set = set->next) {
        if (DLTargetTrack(set) != t) continue;
        set->start = ShiftSetTime(set->start, position, delta);
        set->end = ShiftSetTime(set->end, position, delta);
    }
    assert(TrackTableIsValid());
}
