// Previews of notes and the deferred removal of a previewed track (see range_previews.h). Main thread.
#include "document/range_previews.h"

#include "document/bar_ranges.h"
#include "document/note_set.h"
#include "document/note_set_collect.h"
#include "document/note_set_track.h"
#include "document/range_preview_hooks.h"
#include "document/track_table.h"
#include "platform/gui_activity.h"
#include "platform/mutex.h"

int32_t DeferredRemovalTrack = -1;
bool DeferredRemovalIsCut = false;

namespace {

bool IsTrack(int32_t track) {
    return track >= 0 && static_cast<uint32_t>(track) < DLNumTracks &&
           (DLTracks[track].flags & kTrackSlotInUse) != 0;
}

// Installs copy (owned, may be null) as the preview copy and starts it. SelectionMutex is let go before
// the transport is asked to start, which takes its own, earlier-ranked locks; the restart lock keeps
// the transport from reading the copy meanwhile.
int32_t PlayCopy(NoteSet* copy, float leadIn) {
    PreviewServiceRefreshAfterScriptCall();
    PreviewServiceStopPlaybackAfterEdit();
    PreviewServiceLockRestart();
    PlayingNoteSetReplace(copy);
    if (copy == nullptr) {
        PreviewServiceUnlockRestart();
        return 0;
    }
    PreviewServiceStartPreview(copy, leadIn);
    PreviewServiceUnlockRestart();
    RecordGuiActivity(0);
    return 1;
}

// Plays a temporary set of the track's notes overlapping [start, end] and removes it again.
int32_t PlayCollected(int32_t track, bool includeHidden, const uint16_t* layers, uint32_t layerCount, float start,
                      float end) {
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return 0;
    const uint32_t temporary = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false,
                                                         includeHidden, false, layers, layerCount, start, end);
    if (temporary == kNoteSetNoId) return 0;
    const int32_t result = NoteSetPlay(temporary);
    NoteSetRemove(temporary);
    return result;
}

}  // namespace

int32_t DLPlayPreview(const NoteSet* set) {
    if (PreviewServiceMainPlaybackRuns()) return 1;
    if (set == nullptr) return 0;
    NoteSet* copy = IsTrack(DLTargetTrack(set)) ? NoteSetClone(set) : nullptr;
    return PlayCopy(copy, kPreviewLeadIn);
}

int32_t NoteSetPlay(uint32_t setId) {
    if (PreviewServiceMainPlaybackRuns()) return 1;
    return DLPlayPreview(NoteSetFind(setId));
}

int32_t TimeRangePlay(uint32_t setId) {
    const NoteSet* range = NoteSetFind(setId);
    if (range == nullptr) return 0;
    return PlayCollected(DLTargetTrack(range), false, nullptr, 0, range->start, range->end);
}

int32_t DLPlayTrackRange(int32_t track, bool includeHidden, const uint16_t* layers, uint32_t layerCount,
                         float start, float end) {
    return PlayCollected(track, includeHidden, layers, layerCount, start, end);
}

int32_t BarRangePlay(int32_t track, uint32_t first, uint32_t last, bool includeHidden, const uint16_t* layers,
                     uint32_t layerCount) {
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return 0;
    float start = 0.0f;
    float end = 0.0f;
    if (DLBarRangeTimes(track, first, last, &start, &end, false, 0.0f) == 0) return 0;
    return PlayCollected(track, includeHidden, layers, layerCount, start, end);
}

int32_t DLPlayNote(int32_t track, uint32_t note) {
    if (PreviewServiceMainPlaybackRuns()) return 1;
    if (!IsTrack(track) || note >= DLTracks[track].noteLists[0].count) return 0;
    NoteSet* copy = NoteSetCreate(static_cast<int16_t>(track), 1, false);
    if (copy == nullptr) return 0;
    // The membership test leaves out a hidden note or one on a locked layer: the preview is silent.
    NoteSetAddNote(copy, static_cast<uint32_t>(track), note, false, nullptr);
    return PlayCopy(copy, 0.0f);
}

int32_t DLDeferTrackRemoval(int32_t track, int32_t flag) {
    bool previewed = false;
    {
        MutexGuard guard(&SelectionMutex);
        previewed = PlayingNoteSet != nullptr && DLTargetTrack(PlayingNoteSet) == track;
    }
    if (!previewed || !PreviewServicePlayingOrPending()) return 0;
    PreviewServiceRunDeferredRemoval();
    DeferredRemovalTrack = track;
    DeferredRemovalIsCut = flag != 0;
    return 1;
}
