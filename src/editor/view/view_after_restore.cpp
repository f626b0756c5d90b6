// Refreshes of the editing view after an in-place document change (see view_after_restore.h).
// Main thread; the background texture under TextureMutex.
#include "editor/view/view_after_restore.h"

#include "document/document_changes.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_waveform_editor.h"
#include "gui/toolkit/main_view_presence.h"
#include "platform/clocks.h"
#include "platform/mutex.h"
#include "platform/task.h"
#include "storage/fep_list_locks.h"
#include "gui/toolkit/background_texture.h"
#include "gui/toolkit/frame_state.h"
#include "gui/toolkit/png_textures.h"

// Brings what the view derived from its document back in line after the document was changed in
// place. The three functions are independent: the waveform editor is pointed at the selected note
// again, the background texture is rebuilt from the track's image bytes, and the pointer's status
// text is either refreshed at once or left for later when the locks held forbid it.
void ReloadNoteWaveformEditor() {
    if (!IsWaveformEditMode()) return;
    DLTrack* track = DLTrackRecord(-1);
    const NoteSet* selection = NoteSelectionSet;
    // The selection can hold an index beyond the end of the restored note list, so it is checked
    // before the note's address is taken.
    if (track == nullptr || selection == nullptr || selection->count != 1 ||
        selection->indexes[0] >= track->noteLists[0].count) {
        return;
    }
    ShowNoteWaveform(&track->noteLists[0].notes[selection->indexes[0]], true);
}

void ReloadBackgroundTexture() {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    MutexGuard lock(&TextureMutex);
    // The old texture goes before the image is checked, so a track without an image does not keep
    // showing the previous picture.
    DeleteTexture(&BackgroundTexture);
    if (track->backgroundImage == nullptr || track->backgroundImageSize == 0 || GuiGLReady == 0) return;
    try {
        if (!GLTextureFromPNGMemory(track->backgroundImage, track->backgroundImageSize, &BackgroundTexture)) {
            DeleteTexture(&BackgroundTexture);
        }
    } catch (const QDTextureException&) {
        // A damaged image in a document shows no background; it does not end the program.
        DeleteTexture(&BackgroundTexture);
    }
}

void RefreshPointerStatus() {
    if (!IsMainTask()) return;
    // The announcement needs DocumentsMutex; when the lock order forbids taking it now, a time
    // stamp is left to request the refresh instead.
    if (!MutexOrderAllows(&DocumentsMutex)) {
        PointerStatusRefreshTime = static_cast<int32_t>(GetTickCount());
        return;
    }
    AnnounceDocumentChange({DocumentChange::PointerStatusStale});
}
