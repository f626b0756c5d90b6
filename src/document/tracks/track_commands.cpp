// Commands on whole tracks (see track_commands.h). Main thread.
#include "document/tracks/track_commands.h"

#include "document/timing/bar_count.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_state.h"
#include "document/analysis/input_activity.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/timing/rhythm_command.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_lookups.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "document/tracks/track_tempo.h"
#include "document/tracks/track_time_effects.h"
#include "platform/editor_setting_values.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/main_window_slots.h"
#include "platform/message_by_key.h"
#include "platform/message_text.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "platform/window_calls.h"

// Adds and removes whole tracks and applies a time signature. The commands that store undo do so
// before they touch the track table, so the step holds the earlier state, and they change the
// table under the edit lock unless the caller turns that off. This counter numbers the tracks made
// by DLNewTrack, which restarts it at 1 when the table is empty.
int32_t NewTrackNameCounter = 1;

namespace {

// Units of the key's text that names a cut track.
constexpr uint32_t kNameKeyUnits = 128;

// Deletes the track's "ssk" file from the shared folder when it exists.
void DeleteSketchFile(uint32_t track) {
    const TrackTempFileName name = DLTrackTempFileName(track, u"ssk", 0);
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, name.text);
    if (FileExists(path) != 0) DeleteFileChecked(path);
}

}  // namespace

int32_t DLNewTrack(uint32_t position, bool keepParent) {
    // A running drag ends even when the request is refused below.
    TrackCommandCancelDrag();
    // A track armed for live input into layers refuses a new track unless it is capturing audio.
    if (InputLayerTrack >= 0 && !CaptureRecording()) return 0;
    // A position equal to DLNumTracks is allowed and appends; anything greater would leave a gap.
    if (TrackCommandPlayingMain() || position > DLNumTracks) return 0;
    if (DLNumTracks >= kMostTracksBeforeNew) {
        ShowMessageByKey(0, "MGS_DLMaxTracksReached");
        return 0;
    }

    char16_t name[kTrackNameUnits] = {};
    // The first track gets an empty name and no undo step. The second then takes number 1, the
    // third number 2.
    if (DLNumTracks > 0) {
        char16_t keyText[kNameKeyUnits];
        LoadString(0, "MGS_FCfepcutinst", keyText, kNameKeyUnits);
        fb_swprintf(name, kTrackNameUnits, u"%s%d", keyText, NewTrackNameCounter);
        ++NewTrackNameCounter;
        TrackCommandStoreUndoStep();
    } else {
        NewTrackNameCounter = 1;
    }

    EditLock();
    const int32_t track = DLAddTrack(position, kAddTrackOneList, kAddTrackResetFormat, kAddTrackDeleteTempFiles,
                                     position < DLNumTracks ? kAddTrackInsert : kAddTrackInPlace, kAddTrackNoFlags,
                                     kAddTrackUnused, kAddTrackFreshArrays);
    // The lock is taken by hand here, so this early return has to release it itself.
    if (track < 0) {
        EditUnlock();
        return 0;
    }
    DLTrack& record = DLTracks[track];
    if (!keepParent) record.audioTrack = kNoAudioTrack;
    record.flags &= static_cast<uint8_t>(~kTrackFlagCutClear);
    DeleteSketchFile(position);
    TrackCommandSetCurrentTrackView(track, 0);
    // The name goes to the new track itself, so a view that refused the switch never renames another.
    if (name[0] != u'%') {
        WideCopy(record.name, kTrackNameUnits, name);
    }
    EditUnlock();
    // Announced only after the edit lock is released.
    AnnounceDocumentChange({DocumentChange::TrackChanged, track});
    UpdateWindow(MainWindowSlots[kMainWindowSlot]);
    return 1;
}

// With lock false, neither the edit lock nor the image-cache lock is taken here, so exclusion is
// left to the caller. Returns 0 only for a bad index.
int32_t DLDeleteTrack(uint32_t track, bool storeUndo, uint32_t mode, bool lock) {
    if (track >= DLNumTracks) return 0;
    TrackCommandStopPreview();
    if (storeUndo) TrackCommandStoreTracksUndoStep(&track, 1);
    if (lock) {
        EditLock();
        {
            // The inner block releases the image-cache lock before the edit lock, the reverse of
            // the order they were taken in.
            NoteImageCacheLock images;
            DLRemoveTrack(track, mode);
        }
        EditUnlock();
    } else {
        DLRemoveTrack(track, mode);
    }
    UpdateWindow(MainWindowSlots[kMainWindowSlot]);
    return 1;
}

int32_t DLRemoveMarkedTracks() {
    uint32_t marked[kMaxTracks];
    uint32_t count = 0;
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        if (DLTrackMarks[t] != 0) marked[count++] = t;
    }
    // One step covers all marked tracks, which is why the deletions below pass storeUndo false.
    if (count > 0) TrackCommandStoreTracksUndoStep(marked, count);
    // Looks up the first mark again after each deletion, because removing a track can shift the
    // indexes collected above. The loop stops at one track, so with two tracks both marked, only
    // the first goes.
    for (int32_t t = DLFirstMarkedTrack(); t >= 0 && DLNumTracks > 1; t = DLFirstMarkedTrack()) {
        DLDeleteTrack(static_cast<uint32_t>(t), false, 1, true);
    }
    return 1;
}

void ApplyTimeSignature(uint16_t numerator, uint16_t denominator) {
    TrackCommandStoreUndoStep();
    EditLockGuard lock;
    DLSetTimeSignature(numerator, denominator);
    // The signature is set even without a current track; only the steps that need one are skipped,
    // and the guard releases the lock on this return as well.
    if (DLResolveTrack(-1) < 0) return;
    // Runs after the signature is set and before the time effects and the stored duration and
    // tempo are brought up to date.
    DLTrackDetectRhythm(true, 1, -1);
    DLTrackApplyTimeEffectsFrom(0.0f, -1);
    FepStoreDurationAndTempo();
}

// Stores no undo step, takes no edit lock here and announces nothing, so a caller that needs these
// must provide them. Returns the new index, or -1 when the table is full or the track cannot be
// added.
int32_t DLAddEmptyTrack() {
    uint32_t position = DLNumTracks;
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        // Reuses the first free slot: with slots 0 and 2 in use and 1 free, position becomes 1.
        // With none free it stays at DLNumTracks and appends.
        if ((DLTracks[t].flags & kTrackSlotInUse) == 0) {
            position = t;
            break;
        }
    }
    if (position >= kMaxTracks) return -1;
    const int32_t track = DLAddTrack(position, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackDeleteTempFiles,
                                     kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
    if (track < 0) return -1;
    TrackCommandPrepareEmptyTrack(track);
    DLTrack& record = DLTracks[track];
    record.timeSigNumerator = DefaultTimeSigTop;
    record.timeSigDenominator = DefaultTimeSigBottom;
    DLSetBarCount(static_cast<uint32_t>(track), 1, 0.0f);
    // Both branches write the flag, so the result does not depend on what the slot held before.
    if (DLSettings.autoPitchToScale) {
        record.flags |= kTrackFlagAutoScale;
    } else {
        record.flags &= static_cast<uint8_t>(~kTrackFlagAutoScale);
    }
    return track;
}
