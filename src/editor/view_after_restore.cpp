// Refreshes of the editing view after an in-place document change (see view_after_restore.h).
// Main thread; the background texture under TextureMutex.
#include "editor/view_after_restore.h"

#include "document/note_record.h"
#include "document/note_set.h"
#include "document/track_table.h"
#include "editor/note_waveform_editor.h"
#include "gui/background_image.h"
#include "gui/frame_drawing.h"
#include "gui/png_textures.h"

void ReloadNoteWaveformEditor() {
    if (!IsWaveformEditMode()) return;
    DLTrack* track = DLTrackRecord(-1);
    const NoteSet* selection = NoteSelectionSet;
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

void RefreshPointerStatus() {}
