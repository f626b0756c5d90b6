// Trimming script-made bar lines (see script_bar_trim.h). Main thread.
#include "document/selection/script_bar_trim.h"

#include <algorithm>

#include "document/timing/bar_lines.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_list_queries.h"
#include "document/feps/fep_list_table.h"
#include "document/notes/note_record.h"
#include "document/script_index_notices.h"
#include "document/tracks/track_table.h"

namespace {

// Shortens a track's bar-line list so that it ends one line past the last note, but not below a
// floor taken from a recorded count. DLTrimScriptBars picks the documents by Fep id, TrimDocument
// skips those without a track or a recorded count, and DLTrimBarsToNotes works out the new count,
// stores it and reports the change to the script side.
constexpr uint32_t kAllFeps = 0xFFFFFFFF;
// Seconds a bar line may lie past the notes' end and still count as holding them.
constexpr float kEndSlack = 0.001f;

void TrimDocument(int32_t track, int32_t recorded) {
    // A negative track has to stop here, since DLTrimBarsToNotes would take -1 as the current
    // track and trim that one instead.
    if (track < 0 || recorded < 0) return;
    DLTrimBarsToNotes(track, recorded);
}

}  // namespace

void DLTrimBarsToNotes(int32_t track, int32_t recorded) {
    DLTrack* record = TrackWithBars(track);
    if (record == nullptr) return;
    const DLNoteList& list = record->noteLists[0];
    float latest = 0.0f;
    for (uint32_t i = 0; i < list.count; ++i) latest = std::max(latest, list.notes[i].placementEnd);
    const float m = latest + kEndSlack;

    const int32_t count = static_cast<int32_t>(record->barCount);
    const int32_t lowest = std::max(0, recorded - 2);
    int32_t i = std::max(0, count - 2);
    while (i >= lowest && record->tables->barLineTimes[i] > m) --i;
    const uint32_t newCount = static_cast<uint32_t>(std::min(count, std::max(0, i + 2)));
    if (newCount == record->barCount) return;
    const int32_t change = static_cast<int32_t>(newCount) - count;
    record->barCount = newCount;
    ScriptShiftBarIndices(FepIdOfTrack(DLResolveTrack(track)), newCount, change);
}

void DLTrimScriptBars(uint32_t fepId) {
    if (fepId != kAllFeps) {
        int32_t entry = -1;
        int32_t cut = -1;
        FepListFindById(fepId, &entry, &cut);
        if (entry < 0) return;
        if (cut < 0) {
            const FepListEntry* record = FepListEntryAt(entry);
            TrimDocument(record->track, record->scriptMark);
            return;
        }
        const FepCutEntry* record = FepListCutAt(entry, cut);
        if (record != nullptr) TrimDocument(record->track, record->recordedBarCount);
        return;
    }
    for (uint32_t e = 0; e < FepListCount; ++e) {
        const FepListEntry& record = FepListEntries[e];
        TrimDocument(record.track, record.scriptMark);
        for (uint32_t c = 0; c < record.cutCount; ++c) {
            TrimDocument(record.cuts[c].track, record.cuts[c].recordedBarCount);
        }
    }
}
