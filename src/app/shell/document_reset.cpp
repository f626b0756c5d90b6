// Resetting the document state (see document_reset.h). Relies on the track table, the undo store, the
// selection, the editor's scroll, pointer and image state and the note clipboard.
// Takes the edit lock around the freeing of the tracks; the full reset stops playback first, so its
// caller holds no lock ranked after the transport's restart lock. Main thread.
#include "app/shell/document_reset.h"

#include <cassert>

#include "document/document_title.h"
#include "audio_io/capture_control.h"
#include "audio_io/playback/playback_transport.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "document/selection/edit_lock.h"
#include "document/selection/selection.h"
#include "document/tracks/track_clear.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "editor/drag/drag_action.h"
#include "editor/notes/note_image_cache.h"
#include "editor/pointer_transient_state.h"
#include "editor/view/smooth_view_motion.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "engine/fepping/fepping_state.h"
#include "notation/score/score_layout.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/path_routines.h"
#include "scripting/host/fep_script_runner.h"
#include "storage/note_clipboard.h"
#include "storage/undo_store.h"

namespace {

constexpr uint32_t kPathUnits = 1024;

void DeleteSharedFile(const char16_t* name) {
    char16_t path[kPathUnits];
    GetSharedFolderPath(path, name);
    if (FileExists(path) == 1) DeleteFileChecked(path);
}

// The editing view's pointer and press state back to its start values.
void ResetEditorTransientState() {
    PointerState = {};
    PointerState.pendingAnchors[0] = -1;
    PointerState.pendingAnchors[1] = -1;
    DragAction = 0;
}

}  // namespace

void ResetDocument(bool keepTempFiles, bool keepView, bool stopScripts, int32_t track) {
    if (stopScripts) StopAllFepScripts();
    DLCaptureReset();
    ResetTrackPlayState(track == -1);
    // The view keeps no zoom mode of its own; its anchored zoom starts from the left edge again.
    SmoothZoomAnchor = 0.0f;
    EditLock();
    if (track == -1) {
        DLRemoveAllTracks(keepTempFiles ? 1 : 0, 0);
        DLCurrentTrack = -1;
    } else {
        // One slot is emptied for its reader, which refills it in place; its note arrays are kept.
        DLClearTrack(track, 1);
    }
    const bool recording = RecordingActive.load() != 0;
    if (!keepView) {
        ScoreLayout::Instance().Clear();
        if (!recording) {
            ViewScrollY = 0;
            ViewScrollX = 0.0f;
            ViewScrollMaxX = 0;
            ViewRowScroll = 0;
        }
        UndoClearFep(track);
        if (!keepTempFiles) DeleteTempFiles();
        NoteSelectionClear(true, true, true);
    }
    ResetEditorTransientState();
    if (!keepView) {
        NoteClipboardClear();
        SetCurrentDocumentPath(nullptr);
        // The import and export keep no file names between documents: the document's own name is the one.
    }
    EditUnlock();
    NoteImageCacheClear(-1, false);
}

int32_t StopAndResetDocument(int32_t /*ignored*/, bool keepTempFiles) {
    // The transport's locks rank before the edit lock: the caller must not hold it (nor any lock after
    // the restart lock), or stopping could wait for a callback that waits for the caller.
    assert(MutexOrderAllows(&PlaybackRestartMutex) && "the document reset is called under a later lock");
    DragAction = 0;
    DLStopPlayback(false, false);
    DLRecordingStopHook();
    // The reset frees the tracks the output callback reads: the stopped player goes (its queue's task
    // finishing a callback in progress) before they do.
    DLDisposePlayback();
    ResetDocument(keepTempFiles, false, false, -1);
    return 1;
}

void ResetTrackPlayState(bool /*all*/) {}

void DeleteTempFiles() {
    for (uint32_t slot = 0; slot < kMaxTracks; ++slot) DLDeleteTrackTempFiles(slot);
    DeleteSharedFile(u"DL.wav");
    DeleteSharedFile(u"TEMP.fw");
}

void DocumentResetHook() {}
