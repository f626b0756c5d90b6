// Previews of notes and the deferred removal of a previewed track (see range_previews.h). Main thread.
#include "audio_io/playback/range_previews.h"

#include "audio_io/playback/deferred_track_removal.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "document/timing/bar_ranges.h"
#include "document/document_changes.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_track.h"
#include "document/tracks/track_table.h"
#include "platform/gui_activity.h"
#include "platform/mutex.h"
#include "platform/task.h"

int32_t DeferredRemovalTrack = -1;
bool DeferredRemovalIsCut = false;

namespace {

// Whether something plays or records that is not a preview.
bool MainPlaybackRuns() {
    bool isPreview = false;
    const bool running = DLIsPlayingOrRecording(1, nullptr, &isPreview, nullptr);
    return running && !isPreview;
}

bool IsTrack(int32_t track) {
    return track >= 0 && static_cast<uint32_t>(track) < DLNumTracks &&
           (DLTracks[track].flags & kTrackSlotInUse) != 0;
}

// Installs copy (owned, may be null) as the preview copy and starts it. SelectionMutex is let go before
// the transport is asked to start, which takes its own, earlier-ranked locks; the restart lock keeps
// the transport from reading the copy meanwhile. The open menus are closed by the record's listeners
// before the restart lock is taken: their lock ranks before it.
int32_t PlayCopy(NoteSet* copy, float leadIn) {
    AnnounceDocumentChange({DocumentChange::NotesPreviewStarting});
    DLStopPlaybackAfterEdit(false);
    WaitForMutex(&PlaybackRestartMutex, kWaitForever);
    PlayingNoteSetReplace(copy);
    if (copy == nullptr) {
        ReleaseMutex(&PlaybackRestartMutex);
        return 0;
    }
    // The copy on its own track, the whole span of its notes, a deferred start.
    DLStartPlayback(true, copy, false, true, true, false, true, false, -1, -1.0f, -1.0f, leadIn);
    ReleaseMutex(&PlaybackRestartMutex);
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
    if (MainPlaybackRuns()) return 1;
    if (set == nullptr) return 0;
    NoteSet* copy = IsTrack(DLTargetTrack(set)) ? NoteSetClone(set) : nullptr;
    return PlayCopy(copy, kPreviewLeadIn);
}

int32_t NoteSetPlay(uint32_t setId) {
    if (MainPlaybackRuns()) return 1;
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
    if (MainPlaybackRuns()) return 1;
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
    if (!previewed || !(PlaybackStartPending || DLIsPlaying(1, nullptr, nullptr))) return 0;
    DLRunDeferredTrackRemoval(true);
    DeferredRemovalTrack = track;
    DeferredRemovalIsCut = flag != 0;
    return 1;
}
