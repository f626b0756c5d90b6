// The Escape chain (see escape_key.h). Main thread, inside a command.
#include "editor/escape_key.h"

#include "editor/view/view_geometry.h"
#include "audio_io/capture/recording_start.h"
#include "audio_io/capture_control.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/playback/transport.h"
#include "document/selection/bar_selection.h"
#include "document/selection/edit_lock.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/analysis/input_layer_recording.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "editor/drag/drag_action.h"
#include "editor/drag/drag_callbacks.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/drag/press_state.h"
#include "editor/drag/rubber_band.h"
#include "gui/toolkit/in_view_menus_close.h"
#include "platform/key_state.h"
#include "platform/mouse_tracking.h"
#include "platform/task.h"
#include "editor/effects/palette_notices.h"
#include "sounds/palette_selection.h"
#include "audio_io/playback/fep_time_range.h"
#include "editor/undo_commands.h"

namespace {

constexpr int64_t kCancelKeyPollMs = 20;

// A running drag is cancelled: nothing is committed, a range drag gets the range of its press back,
// and the undo step the drag stored itself is undone. An undo step stored before the press is never
// touched (undoing it would revert an earlier, unrelated edit).
void CancelDrag() {
    const bool storedStep = DragUndoStored != 0;
    DragCancelled = true;
    EndDragAction();
    SetDragHandlers(nullptr, nullptr);
    ResetMouseTracking();
    IgnoreMouseUp = 1;
    if (storedStep && CanUndo()) UndoCommand(0);
}

bool SomethingSelected() {
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return false;
    return selection->count > 0 || ViewSelectedBarCount > 0 || selection->end > selection->start;
}

}  // namespace

void EscapeKeyCommand() {
    if (DragAction != 0) {
        CancelDrag();
        return;
    }
    if (RubberBandActive != 0) {
        RubberBandEnd();
        ResetMouseTracking();
        IgnoreMouseUp = 1;
        EditLockGuard lock;
        NoteSelectionClear(kClearKeepRange, kClearRefresh, kClearKeepEffectEdit);
        ViewSelectedBarCount = 0;
        if (NoteSelectionSet != nullptr) NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        RubberBandMarks[0] = RubberBandMarks[1] = RubberBandMarks[2] = 0;
        return;
    }
    if (CloseInViewMenus(kCloseMenuBarMenus | kClosePopupMenu)) return;
    if (IsMidiLearnActive()) {
        DLToggleMidiLearn();
        return;
    }
    if (InputLayerRecordingActive(0, 0)) {
        DLStopInputLayers(0, 1, 1);
        return;
    }
    if (DLIsInputLayerArmed()) {
        // An armed recording that still waits to start is stopped once the cancel key is let go.
        if (RecordArmState == 1) {
            while (IsUserCancelKeyDown() != 0) SleepMs(kCancelKeyPollMs);
            DLRecordCommand(false);
        }
        return;
    }
    if (DLIsPlayingOrRecording(0, nullptr, nullptr, nullptr)) {
        DLStopPlayback(true, false);
        return;
    }
    if (PaletteSelectionHoldsItem(PaletteArmed)) {
        DLCancelPaletteDrag(0);
        return;
    }
    if (HarmonicTransferMode1Active() || HarmonicTransferMode2Active()) {
        HarmonicTransferEnd(true);
        return;
    }
    if (SomethingSelected()) {
        EditLockGuard lock;
        const float start = NoteSelectionSet->start;
        NoteSelectionClear(kClearKeepRange, kClearRefresh, kClearKeepEffectEdit);
        ViewSelectedBarCount = 0;
        NoteSelectionSet->start = NoteSelectionSet->end = start;
        return;
    }
    float start = -1.0f;
    float end = -1.0f;
    CurrentFepTimeRange(&start, &end);
    if (end >= 0.0f) SetCurrentFepTimeRange(-1.0f, -1.0f, true);
}
