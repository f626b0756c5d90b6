// Previews of Feps, FepCuts, layer groups and sounds (see fep_play_preview.h). Main task.
#include "gui/fep_play_preview.h"

#include <algorithm>

#include "audio_io/playback/range_previews.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "document/tracks/layer_panel_marks.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_of_group.h"
#include "document/tracks/track_table.h"
#include "gui/toolkit/main_view_presence.h"
#include "gui/fep_list_panel.h"
#include "gui/panel_hover_preview.h"
#include "gui/toolkit/panel_area.h"
#include "platform/clocks.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"

namespace {

// Starts a preview of a listed document, one of its cuts, some layers or a single sound.
// FepPlayPreview turns the id into an entry and track, loads the document if needed, and hands the
// track to PlaySample or PlayLayers; once one of them reports a start, it triggers the pending
// playback and records PreviewLayer. The track has to be looked up again after loading, and the
// panel is asked whether it still wants the preview just before playing.
int32_t TrackOf(int32_t entry, int32_t cut) {
    if (cut < 0) return FepListEntries[entry].track;
    const FepCutEntry* record = FepListCutAt(entry, cut);
    return record != nullptr ? record->track : -1;
}

// The first note's group played as a preview, or the first note alone.
int32_t PlaySample(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    // Just the first note list is looked at, so a track whose notes lie in other lists gives 0
    // here.
    if (record == nullptr || record->noteLists[0].count == 0) return 0;
    const DLNote& first = record->noteLists[0].notes[0];
    if (first.groupId != 0) {
        // A group id without a matching node falls through to playing the note alone.
        if (NoteGroupNode* group = NoteGroupFind(record, first.groupId)) {
            NoteSet* set = NoteSetFromGroup(track, group);
            const int32_t started = set != nullptr ? DLPlayPreview(set) : 0;
            // The set is built for this one call and freed here, whether or not the preview
            // started.
            NoteSetFree(set);
            return started;
        }
    }
    return DLPlayNote(track, 0);
}

int32_t PlayLayers(int32_t track, int32_t layer) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->barCount == 0) return 0;
    uint16_t group[kMaxTrackLayers];
    uint32_t count = 0;
    if (layer >= 0) count = LayerPickedList(track, group, static_cast<uint32_t>(layer));
    float start = 0.0f;
    float end = 0.0f;
    // A count of 0 goes on as a null layer list, the form used for the whole track when layer is
    // negative.
    DLNotesTimeExtent(track, &start, &end, count != 0 ? group : nullptr, count);
    return DLPlayTrackRange(track, false, count != 0 ? group : nullptr, count, start, end);
}

}  // namespace

// With group {2, 5} and previewLayer 5, layers 2 and 5 give true and 3 gives false. With
// previewLayer 7, outside the group, layer 7 alone gives true.
bool LayerInPreviewGroup(uint16_t layer, const uint16_t* group, uint32_t groupCount, uint16_t previewLayer) {
    if (group == nullptr) return false;
    if (groupCount == 0) return layer == previewLayer;
    if (std::find(group, group + groupCount, previewLayer) == group + groupCount) return layer == previewLayer;
    return std::find(group, group + groupCount, layer) != group + groupCount;
}

int32_t FepPlayPreview(uint32_t fepId, int32_t layer, int32_t checkOnly, int32_t sampleMode) {
    if (DLIsPlayingMain() || DLIsCapturing(1)) return 0;
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &entry, &cut);
    if (entry < 0 || FepListEntries[entry].fepperState != kFepperStateFinished) return 0;
    int32_t track = TrackOf(entry, cut);
    // The whole of the current track is refused, but single layers of it can still be previewed. A
    // track of -1 passes, since the document may just need loading.
    if (layer < 0 && track >= 0 && track == DLCurrentTrack) return 0;
    // Answered before loading, so 1 does not promise that the load will succeed or that there are
    // notes.
    if (checkOnly != 0) return 1;
    if (FepListEntries[entry].track < 0) {
        // The flag is set before the load begins and taken back if it fails; the current Fep is
        // not flagged.
        if (entry != CurrentFep) FepListEntries[entry].flags |= kFepPreviewing;
        if (!FepListEnsureLoaded(entry, nullptr, 0)) {
            FepListEntries[entry].flags &= static_cast<uint16_t>(~kFepPreviewing);
            return 0;
        }
        // Loading can take long enough for the pointer to move on, so the wish is checked after
        // it.
        if (!PanelPreviewStillWanted(1)) return 0;
        PointerStatusRefreshTime = static_cast<int32_t>(GetTickCount());
        // The value read earlier predates the load and would still say there is no track.
        track = TrackOf(entry, cut);
    } else if (!PanelPreviewStillWanted(1)) {
        return 0;
    }
    if (DLTrackRecord(track) == nullptr) return 0;
    // The range previews take the transport's restart lock themselves, which ranks before the playback
    // state lock, so the preview starts without that lock held.
    const int32_t started = sampleMode != 0 ? PlaySample(track) : PlayLayers(track, layer);
    if (started == 0) return 0;
    DLStartPendingPlayback();
    PreviewLayer = layer;
    return 1;
}
