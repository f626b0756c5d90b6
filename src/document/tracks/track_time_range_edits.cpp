// Time-range edits of the current track (see track_time_range_edits.h). Main thread.
#include "document/tracks/track_time_range_edits.h"

#include <algorithm>
#include <cstring>

#include "document/selection/edit_lock.h"
#include "document/feps/fep_list_queries.h"
#include "document/feps/fep_list_table.h"
#include "document/analysis/frame_time_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_record.h"
#include "document/script_index_notices.h"
#include "document/selection/range_edit_hooks.h"
#include "document/tracks/time_edit_hook.h"
#include "document/tracks/track_table.h"
#include "document/view_edit_hooks.h"
#include "platform/debug_log_status.h"
#include "platform/message_text.h"
#include "platform/mouse_tracking.h"

namespace {

// Times within this many seconds of the cut's edges count as lying on them.
constexpr float kEdgeSlack = 0.0001f;
// Units of the status text.
constexpr uint32_t kStatusUnits = 256;
// Level of the status announcement.
constexpr int32_t kStatusLevel = 2;

float Hooked(float time) { return static_cast<float>(DLTimeEditHook(time)); }

// Moves one start field and its end field back over the cut [t, t + l). step: seconds per frame.
void MovePair(float& start, float& end, float t, float l, float step) {
    if (start + kEdgeSlack >= t) start = Hooked(std::max(t, start - l));
    if (end + kEdgeSlack >= t) end = Hooked(std::max(t, std::max(start + 2.0f * step, end - l)));
}

// Whether the note lies inside the cut, with 1.5 frames of slack on both sides.
bool LiesInside(const DLNote& note, float t, float l, double step) {
    return double{note.start} + 1.5 * step >= t && double{note.end} - 1.5 * step < double{t} + l;
}

void RemoveBarLine(DLTrack& record, uint32_t i) {
    DLTrackTables& tables = *record.tables;
    const uint32_t later = record.barCount - i - 1;
    std::memmove(&tables.barLineTimes[i], &tables.barLineTimes[i + 1], later * sizeof(float));
    std::memmove(&tables.perBarValues[i], &tables.perBarValues[i + 1], later * sizeof(double));
    --record.barCount;
}

void CloseUpBarLines(DLTrack& record, float t, float l, uint32_t fepId) {
    if (record.tables == nullptr) return;
    uint32_t i = 0;
    while (i < record.barCount) {
        float& line = record.tables->barLineTimes[i];
        if (line - kEdgeSlack <= t) {
            ++i;
            continue;
        }
        // A line on the cut's end (within the slack) closes up onto t rather than being cut away.
        if (line + kEdgeSlack >= t + l) {
            line = Hooked(std::max(t, line - l));
            ++i;
            continue;
        }
        ScriptShiftBarIndices(fepId, i, -1);
        RemoveBarLine(record, i);
    }
}

}  // namespace

uint32_t DLTimeRangeToFrames(float t, float l, uint32_t* startFrame, uint32_t* frameCount) {
    if (DLTrackRecord(-1) == nullptr) return 0;
    const int64_t first = DLTimeToFrame(-1, t);
    const int64_t count = int64_t{DLTimeToFrame(-1, double{t} + l)} - first;
    if (count < 0) return 0;
    if (startFrame != nullptr) *startFrame = static_cast<uint32_t>(std::max<int64_t>(0, first));
    if (frameCount != nullptr) *frameCount = static_cast<uint32_t>(count);
    return 1;
}

uint32_t DLDeleteTimeRange(float t, float l) {
    uint32_t startFrame = 0;
    uint32_t frameCount = 0;
    if (DLTimeRangeToFrames(t, l, &startFrame, &frameCount) == 0) return 0;
    if (startFrame == 0 && frameCount > 0 && frameCount == DLTrackFrameCount(-1)) --frameCount;

    BeginBusyCursor();
    char16_t status[kStatusUnits] = {};
    LoadString(0, "MGS_DLdeleting", status, kStatusUnits);
    DebugLogStatus(0, kStatusLevel, status);
    {
        EditLockGuard lock;
        DLTrack& record = *DLTrackRecord(-1);
        record.frameCount -= std::min(record.frameCount, frameCount);
        const double step = record.timeStep;
        const float stepF = static_cast<float>(step);
        DLNoteList& list = record.noteLists[0];
        uint32_t i = 0;
        while (i < list.count) {
            if (LiesInside(list.notes[i], t, l, step)) {
                DLDeleteNote(i, -1, kNoFepId, 0, true);
                continue;
            }
            RangeEditLogNote(-1, i);
            DLNote& note = list.notes[i];
            MovePair(note.start, note.end, t, l, stepF);
            MovePair(note.placementStart, note.placementEnd, t, l, stepF);
            MovePair(note.sortedStart, note.sortedEnd, t, l, stepF);
            MovePair(note.sourceStart, note.sourceEnd, t, l, stepF);
            ++i;
        }
        CloseUpBarLines(record, t, l, FepIdOfTrack(-1));
        if (record.startTime + kEdgeSlack >= t) record.startTime = std::max(t, record.startTime - l);
    }
    EndBusyCursor();
    DebugLogStatus(0, kStatusLevel, u"");
    ClearScrollRequest();
    EditsDoneHookStub();
    return 1;
}
