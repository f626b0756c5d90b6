// Track extent (see track_extent.h). Relies on the bar-line table of document/tracks/track_table.h, the tempo
// of document/tracks/track_tempo.h, DLTimeToFrame of document/notes/note_access.h, editor/view/view_scroll_range.h,
// FepIdOfTrack (storage/fep_list_lookup.h) and ScriptShiftBarIndices (document/script_index_notices.h).
// Main thread.
#include "document/tracks/track_extent.h"

#include <algorithm>
#include <cmath>

#include "document/document_changes.h"
#include "document/feps/fep_list_queries.h"
#include "document/notes/note_access.h"
#include "document/notes/note_record.h"
#include "document/script_index_notices.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"

namespace {

// Notes ending this little past the last bar line are taken as covered, so rounding in note times
// never adds a bar.
constexpr double kExtentTolerance = 0.001;

// The latest placement end of the track's notes in list 0; 0 without notes.
float LatestNoteEnd(const DLTrack& record) {
    const DLNoteList& list = record.noteLists[0];
    float latest = 0.0f;
    for (uint32_t i = 0; i < list.count; ++i) latest = std::max(latest, list.notes[i].placementEnd);
    return latest;
}

}  // namespace

void DLTrackUpdateExtent(uint16_t track, float endSeconds) {
    if (track >= DLNumTracks) return;
    DLTrack& record = DLTracks[track];
    if (endSeconds < 0.0f) endSeconds = LatestNoteEnd(record);
    DLTrackTables* tables = DLTrackTablesOf(&record);
    if (tables == nullptr) return;
    const uint32_t fepId = FepIdOfTrack(track);

    if (record.barCount == 0) {
        const double barLength = BeatsPerBar(record.timeSigNumerator) * 60.0 / DLTrackTempo(track);
        tables->barLineTimes[0] = std::max(static_cast<float>(barLength), endSeconds);
        record.barCount = 1;
        ScriptShiftBarIndices(fepId, 0, 1);
        DLTrackUpdateFrameCount(track);
        return;
    }

    const uint32_t count = std::min(record.barCount, kMaxBarLines);
    const float last = tables->barLineTimes[count - 1];
    if (endSeconds - last < kExtentTolerance) {
        DLTrackUpdateFrameCount(track);
        return;
    }
    const float previous = count >= 2 ? tables->barLineTimes[count - 2] : record.startTime;
    const double length = static_cast<double>(last) - previous;
    // Bar lines that do not rise give no length to repeat: one bar then reaches the end directly.
    uint32_t added = 1;
    if (length > 0.0) {
        const double bars = std::trunc((endSeconds - last) / length + 1.0 - kExtentTolerance);
        if (bars > static_cast<double>(kMaxBarLines)) return;
        added = std::max<uint32_t>(1, static_cast<uint32_t>(bars));
    }
    if (count + added > kMaxBarLines) return;

    float line = last;
    for (uint32_t i = 0; i < added; ++i) {
        line = static_cast<float>(line + length);
        tables->barLineTimes[count + i] = line;
    }
    float& newLast = tables->barLineTimes[count + added - 1];
    newLast = std::max(newLast, endSeconds);
    record.barCount = count + added;
    ScriptShiftBarIndices(fepId, count, static_cast<int32_t>(added));
    DLTrackUpdateFrameCount(track);
}

void DLTrackRecomputeExtent(int32_t track) {
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return;
    DLTrackUpdateExtent(static_cast<uint16_t>(track), -1.0f);
}

void DLCurrentTrackRecomputeExtent() { DLTrackRecomputeExtent(DLCurrentTrack); }

void DLTrackUpdateFrameCount(int32_t track) {
    const int32_t index = DLResolveTrack(track);
    if (index < 0) return;
    DLTrack& record = DLTracks[index];
    const uint32_t count = std::min(record.barCount, kMaxBarLines);
    const float end = count > 0 && record.tables != nullptr ? record.tables->barLineTimes[count - 1] : record.startTime;
    const int32_t frames = DLTimeToFrame(index, end);
    record.frameCount = frames > 0 ? static_cast<uint32_t>(frames) : 0;
    if (index == DLCurrentTrack) AnnounceDocumentChange({DocumentChange::ViewScrollRange});
}

double DLTrackDuration(int32_t track) {
    const DLTrack* record = DLTrackRecord(track < 0 ? -1 : track);
    if (record == nullptr) return 0.0;
    if (record->barCount == 0 || record->tables == nullptr) return record->startTime;
    const uint32_t last = record->barCount <= kMaxBarLines ? record->barCount : kMaxBarLines;
    return record->tables->barLineTimes[last - 1];
}
