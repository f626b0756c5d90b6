// Bar lookups of the transcription engine (see transcription_bar_lookup.h). Reads the current track's
// bar lines through the document model; no state.
#include "notation/transcription/transcription_bar_lookup.h"

#include "document/timing/bar_lines.h"
#include "document/notes/notation_note_sets.h"
#include "document/tracks/track_table.h"

uint32_t LastBarIndex() {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->barCount == 0) return 0;
    return record->barCount - 1;
}

uint32_t BarIndexAtTime(float t) {
    const ToleranceFloat time(t);
    const uint32_t last = LastBarIndex();
    uint32_t i = 0;
    while (i < last) {
        if (time < DLBarLineTime(i, -1)) return i;
        ++i;
    }
    return i;
}

ToleranceFloat ItemGroupBarLength(const ItemGroup& group, uint32_t hint) {
    ToleranceFloat lo(0.0f);
    bool first = true;
    for (const TrackNoteIndexSet* item : group) {
        const float start = TrackNoteIndexSetStart(item);
        if (first || ToleranceFloat(start) < lo) lo = start;
        first = false;
    }
    const uint32_t last = LastBarIndex();
    uint32_t k = hint < last ? hint : last;  // a hint past the bars searches from the last one
    while (k < last && !(lo < DLBarLineTime(k, -1))) ++k;
    while (k > 0 && lo < DLBarStart(k, -1)) --k;
    return ToleranceFloat(DLBarLineTime(k, -1) - DLBarStart(k, -1));
}
