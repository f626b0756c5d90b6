// Bar-line re-detection after a drag (see bar_line_redetection.h): rebuild the score layout, keep the
// lines up to the dragged one, tell the script objects, detect the rest. Main thread.
#include "notation/score/bar_line_redetection.h"

#include <algorithm>

#include "document/timing/bar_lines.h"
#include "document/script_index_notices.h"
#include "document/tracks/track_table.h"
#include "notation/score/score_layout.h"
#include "recognition/bar_detection.h"
#include "storage/fep_list_lookup.h"

int32_t RedetectBarLinesFrom(int32_t barLine, uint32_t flags, uint32_t reuseOnsets) {
    if ((flags & kRedetectKeepBars) != 0) return -1;
    if (ScoreLayout::Instance().RebuildBars() == 0) return -1;
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->barCount == 0) return -1;
    const uint32_t oldCount = record->barCount;
    // The last line is the furthest one kept: a line past the count would come from an unset slot.
    const auto keep = static_cast<uint32_t>(std::clamp<int64_t>(barLine, 0, static_cast<int64_t>(oldCount) - 1));
    const uint32_t fepId = FepIdOfTrack(DLCurrentTrack);
    ScriptShiftBarIndices(fepId, keep, static_cast<int32_t>(keep) - static_cast<int32_t>(oldCount));
    // Set directly: DLSetBarCount would tell the script objects a second time.
    record->barCount = keep + 1;
    if (DLBarLinesValid(BarCacheInstance(), -1) == 0) DLDetectRhythm(keep + 1, flags, reuseOnsets, -1);
    record = DLTrackRecord(-1);
    if (record != nullptr) {
        ScriptShiftBarIndices(fepId, keep, static_cast<int32_t>(record->barCount) - static_cast<int32_t>(keep));
    }
    return -1;
}
