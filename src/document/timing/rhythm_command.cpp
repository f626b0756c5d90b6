// Re-detecting a track's bar lines (see rhythm_command.h).
#include "document/timing/rhythm_command.h"

#include "document/feps/fep_list_queries.h"
#include "document/notes/note_visibility.h"
#include "document/selection/range_edit_hooks.h"
#include "document/script_index_notices.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "platform/message_text.h"

namespace {

// Units of the progress text.
constexpr uint32_t kProgressTextUnits = 256;

}  // namespace

void DLTrackDetectRhythm(bool showProgress, int32_t mode, int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    DLTrack& record = DLTracks[resolved];
    record.startTime = 0.0f;
    if (record.noteLists[0].count == 0) return;

    char16_t text[kProgressTextUnits];
    LoadString(0, "MGS_DLDetectRhythm", text, kProgressTextUnits);
    if (showProgress) TrackCommandBeginProgress(text);
    TrackCommandSetProgress(0);
    // While a fep runs the script objects are told of the whole result when it ends.
    const uint32_t fepId = FepIdOfTrack(resolved);
    if (!FeppingInProgress) ScriptShiftBarIndices(fepId, 0, -static_cast<int32_t>(record.barCount));
    TrackCommandDetectRhythm(mode, resolved);
    if (!FeppingInProgress) ScriptShiftBarIndices(fepId, 0, static_cast<int32_t>(DLTracks[resolved].barCount));
    TrackCommandEndProgress();
}
