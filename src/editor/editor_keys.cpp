// The editing view's key-code executor (see editor_keys.h): the steps before every command (the
// recording check, the activity mark, the offer to the FepScripts' key bindings) and the command table
// of the transport, clipboard, file, undo, selection and loop-range keys. Relies on the transport, the
// note clipboard, the file and undo commands of storage/, the FepList and the selection of document/,
// and the training undo of recognition/ (reached only while timbre training is on).
// Main thread.
#include "editor/editor_keys.h"

#include <algorithm>
#include <iterator>

#include "audio_io/input_activity.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/playback/preview_playback.h"
#include "audio_io/playback/transport.h"
#include "document/bar_positions.h"
#include "document/edit_lock.h"
#include "document/fep_loading.h"
#include "document/note_edit_range.h"
#include "document/note_set.h"
#include "document/selection.h"
#include "document/timbre_training_switch.h"
#include "editor/input_layer_recording.h"
#include "engine/fepper/fepper_helpers.h"
#include "gui/gui_activity.h"
#include "recognition/instrument_training.h"
#include "scripting/events/key_delivery.h"
#include "storage/fep_file_commands.h"
#include "storage/fep_list.h"
#include "storage/fep_time_range.h"
#include "storage/note_clipboard.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"
#include "storage/undo_commands.h"
#include "storage/unedited_copy.h"

namespace {

// The codes FepScripts may bind, offered to them before the editor runs them.
constexpr uint32_t kScriptKeyCodes[] = {1,   3,   4,   5,   7,   10,  18,  19,  22,  23,  24,  25,  26,
                                        27,  76,  77,  82,  257, 263, 266, 269, 275, 278, 282, 513, 515,
                                        531, 538, 775, 786};
// Modifier bits of a key offered to the scripts.
constexpr uint32_t kScriptOption = 1;
constexpr uint32_t kScriptCommand = 2;
constexpr uint32_t kScriptShift = 4;

// Offers the code to the scripts' key bindings as a press with its letter and modifiers; true when a
// binding took it.
bool TakenByScripts(uint32_t code) {
    if (std::find(std::begin(kScriptKeyCodes), std::end(kScriptKeyCodes), code) == std::end(kScriptKeyCodes)) {
        return false;
    }
    uint32_t key = code;
    uint32_t modifiers = 0;
    if (code >= 1 && code <= 26) {
        key = code + 64;
        modifiers = kScriptCommand;
    } else if (code >= 257 && code <= 282) {
        key = code - 192;
        modifiers = kScriptCommand | kScriptShift;
    } else if (code >= 513 && code <= 538) {
        key = code - 448;
        modifiers = kScriptCommand | kScriptOption;
    }
    return DeliverKeyEvent(true, key, modifiers, key);
}

bool RecordingUnderWay() { return CaptureRecordingFlags[0] != 0 || CaptureRecordingFlags[1] != 0; }

bool PlayingOrRecording() { return DLIsPlayingOrRecording(0, nullptr, nullptr, nullptr); }

// Space and S: end live input into a layer (keeping the time selection or moving it to where the input
// stopped), else stop what plays or records (the pointer moves to where it stopped unless kept), else
// start playback.
void StopOrPlay(bool keepSelection, bool keepPointer) {
    if (InputLayerRecordingActive(0, 0)) {
        DLStopInputLayers(0, keepSelection ? 1 : 0, 1);
    } else if (PlayingOrRecording()) {
        DLStopPlayback(!keepPointer, false);
    } else {
        DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
    }
}

// P: with notes selected and nothing playing, plays the selection; else the play command. Nothing
// while a track is armed for live input.
void PlaySelection() {
    if (InputLayerTrack >= 0) return;
    const NoteSet* selection = NoteSelectionSet;
    if (selection != nullptr && selection->count > 0 && !PlayingOrRecording()) {
        DLStartPlayback(false, selection, false, false, false, false, false, true, -1, -1.0f, -1.0f, 0.0f);
        return;
    }
    DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
}

// Command + A: the whole time of the current track becomes the selection.
// Interim: the bar-line selection is not built, so there is none to clear.
void SelectWholeTime() {
    DLStopPreviewPlayback(false, false);
    EditLockGuard lock;
    NoteSelectWholeRange();
}

// L: clears the current Fep's loop range, or sets it to the time selection; playback stops.
void ToggleLoopRange() {
    ToggleCurrentFepTimeRange();
    if (PlayingOrRecording()) DLStopPlayback(false, false);
}


// Copy: the edit range's kind becomes the clipboard's, and the range is copied.
void CopyEditRange() {
    float start = -1.0f;
    float end = -1.0f;
    NoteClipboardKind = NoteEditRange(&start, &end, false, nullptr);
    if (end < 0.0f) return;
    CopyNotesCommand(start < 0.0f ? 0.0f : start, end - start);
}

// Paste at the edit range's start after an undo step for the selection; fitted to the tempo, a copied
// time range lands one bar (the one holding the range's end) later.
void PasteAtEditRange(bool fitTempo) {
    if (NoteClipboardKind == kClipboardNothing) return;
    DLStopPreviewPlayback(false, false);
    float start = -1.0f;
    float end = -1.0f;
    NoteEditRange(&start, &end, false, nullptr);
    if (NoteClipboardKind != kClipboardTemporalEffect && start < 0.0f) return;
    float offset = 0.0f;
    if (fitTempo && NoteClipboardKind == kClipboardTimeRange) {
        float barStart = 0.0f;
        float barEnd = 0.0f;
        if (DLBarSpanAtTime(&barStart, &barEnd, -1, end) != 0) offset = barEnd - barStart;
    }
    EditLockGuard lock;
    UndoChangeSet changes = {};
    UndoChangeSetFromSelection(&changes, false, nullptr, 0);
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
    PasteNotesCommand(fitTempo ? 1 : 0, 0, start + offset, end > start ? end - start : 0.0f, 0.0f);
}

}  // namespace

uint32_t EditorOnKey(uint32_t code, uint32_t offeredToScripts) {
    if (RecordingUnderWay()) return 0;
    RecordGuiActivity(0);
    // Interim: the Sound Palette's preview is not built, so there is none to stop here.
    if ((offeredToScripts & 1) == 0 && TakenByScripts(code)) return 0;
    switch (code) {
        case 1:
            SelectWholeTime();
            return 1;
        case 3:
            CopyEditRange();
            return 1;
        case 22:
        case 278:
            PasteAtEditRange(code == 278);
            return 1;
        case 11:
            FepperCancelAll();
            return 1;
        case 14:
            FepCreate(nullptr, 1, 0, 0);
            return 1;
        case 15:
            OpenFileCommand();
            return 1;
        case 19:
            SaveCurrentFepCommand();
            return 1;
        case 23:
            if (CurrentFep >= 0) FepUnload(CurrentFep, 0, 1);
            return 1;
        case 25:
        case 282:
            RedoCommand();
            return 1;
        case 26:
            // While timbre training is on, Undo takes back the last teach instead.
            if (TimbreTrainingEnabled != 0) {
                TrainingUndo(nullptr);
            } else {
                UndoCommand(0);
            }
            return 1;
        case 275:
            SaveAsCommand();
            return 1;
        case 30:
        // Interim: Return does not finish a harmonic transfer; it goes to the start like Home.
        case 31:
            DLPlaybackToStart();
            return 1;
        case 32:
        case 64:
            StopOrPlay(false, code == 64);
            return 1;
        case 76:
            ToggleLoopRange();
            return 1;
        case 80:
            PlaySelection();
            return 1;
        case 82:
            DLRecordInputLayers();
            return 1;
        case 83:
            StopOrPlay(true, false);
            return 1;
        case 140:
            return 1;
        case 426:
            FepSwitchToPrevious();
            return 1;
        case 538:
            RevertSelectionToUnedited();
            return 1;
        default:
            return 0;
    }
}
