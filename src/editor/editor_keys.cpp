// The editing view's key-code executor (see editor_keys.h): the steps before every command (the
// recording check, the activity mark) and the command table of the transport, clipboard, file, undo,
// selection, grouping, marker and loop-range keys; Escape,
// Delete, the nudges and the transposes have files of their own (editor/escape_key.h,
// editor/editor_key_edits.h). Relies on the transport, the note clipboard, the file and undo commands
// of storage/, the FepList and the selection of document/, and the training undo of recognition/
// (reached only while timbre training is on). Main thread.
#include "editor/editor_keys.h"

#include "document/document_changes.h"
#include "document/selection/bar_selection.h"
#include "document/analysis/input_activity.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/playback/preview_playback.h"
#include "audio_io/playback/transport.h"
#include "document/timing/bar_positions.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_loading.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/tracks/layer_record.h"
#include "document/timing/markers.h"
#include "document/notes/note_edit_range.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/notes/note_splitting.h"
#include "document/notes/note_visibility.h"
#include "document/selection/range_delete.h"
#include "document/selection/selection.h"
#include "document/selection/selection_delete.h"
#include "document/selection/selection_duplicate.h"
#include "document/selection/selection_span.h"
#include "document/tracks/timbre_training_switch.h"
#include "editor/view/beat_subdivisions.h"
#include "editor/edit_brackets.h"
#include "editor/editor_key_edits.h"
#include "editor/escape_key.h"
#include "editor/notes/note_join.h"
#include "editor/notes/note_view_refresh.h"
#include "document/analysis/input_layer_recording.h"
#include "editor/notes/note_grouping_command.h"
#include "editor/notes/note_image_cache.h"
#include "editor/notes/select_all_notes.h"
#include "editor/notes/selection_edge_split.h"
#include "platform/gui_activity.h"
#include "gui/toolkit/in_view_menus_close.h"
#include "gui/toolkit/panel_records.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "recognition/instrument_training.h"
#include "document/tracks/track_change_mark.h"
#include "editor/effects/effect_baking.h"
#include "editor/effects/palette_preview.h"
#include "storage/fep_list.h"
#include "audio_io/playback/fep_time_range.h"
#include "storage/note_clipboard.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"
#include "editor/undo_commands.h"

namespace {

// Hands the code of one of the application's own commands (the File menu's, the Fepper's, the exports)
// to the application, which runs it at once.
void RunApplicationCommand(uint32_t code) {
    AnnounceDocumentChange({DocumentChange::ApplicationKeyCommand, -1, -1, static_cast<int32_t>(code)});
}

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

// Command + A: the whole time of the current track becomes the selection; no bar line stays selected.
void SelectWholeTime() {
    DLStopPreviewPlayback(false, false);
    EditLockGuard lock;
    NoteSelectWholeRange();
    ViewSelectedBarCount = 0;
}

// L: clears the current Fep's loop range, or sets it to the time selection; playback stops.
void ToggleLoopRange() {
    ToggleCurrentFepTimeRange();
    if (PlayingOrRecording()) DLStopPlayback(false, false);
}


// Copy: the edit range's kind becomes the clipboard's, and the range is copied; a Paste right after it
// replaces nothing.
void CopyEditRange() {
    float start = -1.0f;
    float end = -1.0f;
    NoteClipboardKind = NoteEditRange(&start, &end, false, nullptr);
    ReplaceOnPaste = 0;
    SelectionChanged = false;
    if (end < 0.0f) return;
    CopyNotesCommand(start < 0.0f ? 0.0f : start, end - start);
}

void StoreSelectionUndo() {
    UndoChangeSet changes = {};
    UndoChangeSetFromSelection(&changes, false, nullptr, 0);
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
    UndoChangeSetFree(&changes);
}

// Removes what is selected before a Paste that replaces it; answers the paste offset to keep.
float RemoveSelectedForPaste(float offset) {
    NoteSet* selection = NoteSelectionSet;
    const DLTrack* track = DLTrackRecord(-1);
    bool layerSelected = false;
    for (uint32_t i = 0; track != nullptr && track->tables != nullptr && i < track->layerCount; ++i) {
        if ((track->tables->layers[i].flags & kLayerSelected) != 0) layerSelected = true;
    }
    const bool notes = selection->count > 0;
    if (NoteClipboardKind == kClipboardTimeRange) {
        NoteGroupsMarkChanged(-1);
        if (!notes && selection->end > selection->start && layerSelected) {
            SelectAllNotes(false, selection->start, selection->end);
            StoreSelectionUndo();
            NoteSetSplitAtRange(selection, true, true, false, 0, nullptr, false);
            DeleteSelectedNotes(nullptr);
            return 0.0f;
        }
        TimeRangeDelete(selection->id, true);
        return offset;
    }
    StoreSelectionUndo();
    if (notes) {
        if (selection->end > selection->start) NoteSetSplitAtRange(selection, true, true, false, 0, nullptr, false);
        DeleteSelectedNotes(nullptr);
    }
    return offset;
}

// Paste at the edit range's start; fitted to the tempo, a copied time range lands one bar (the one
// holding the range's end) later. After the user changed the selection, what is selected is removed
// first; otherwise an undo step for the selection is stored. Pasted notes that end up selected play.
void PasteAtEditRange(bool fitTempo) {
    if (NoteClipboardKind == kClipboardNothing) return;
    if (SelectionChanged) ReplaceOnPaste = 1;
    DLStopPreviewPlayback(false, false);
    float start = -1.0f;
    float end = -1.0f;
    NoteEditRange(&start, &end, false, nullptr);
    if (NoteClipboardKind == kClipboardTemporalEffect) {
        EditLockGuard lock;
        StoreSelectionUndo();
        PasteNotesCommand(fitTempo ? 1 : 0, 0, start, end > start ? end - start : 0.0f, 0.0f);
        return;
    }
    if (start < 0.0f || NoteSelectionSet == nullptr) return;
    float offset = 0.0f;
    if (fitTempo && NoteClipboardKind == kClipboardTimeRange) {
        float barStart = 0.0f;
        float barEnd = 0.0f;
        if (DLBarSpanAtTime(&barStart, &barEnd, -1, end) != 0) offset = barEnd - barStart;
    }
    {
        EditLockGuard lock;
        if (ReplaceOnPaste != 0) {
            offset = RemoveSelectedForPaste(offset);
        } else {
            StoreSelectionUndo();
        }
        PasteNotesCommand(fitTempo ? 1 : 0, 0, start + offset, end > start ? end - start : 0.0f, 0.0f);
        ReplaceOnPaste = 0;
    }
    const NoteSet* selection = NoteSelectionSet;
    bool preview = false;
    if (selection->count > 0 && (!DLIsPlayingOrRecording(0, nullptr, &preview, nullptr) || preview)) {
        DLStartPlayback(false, selection, false, false, false, false, false, true, -1, -1.0f, -1.0f, 0.0f);
    }
    SelectionChanged = false;
    DLTrackMarkChanged(0, -1);
}

// Command + Shift + S: a point time selection cuts every note of the track that straddles it; a range
// splits the selected notes at its edges (dropping what lies outside), or with no note selected cuts
// the notes of the range inside a time-selection bracket.
void SplitAtSelection() {
    NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr || selection->start < 0.0f) return;
    if (selection->start == selection->end) {
        NotesCutAtTime(selection->start, nullptr, 0);
        return;
    }
    if (selection->start > selection->end || selection->end >= kWholeRangeEnd) return;
    if (selection->count > 0) {
        SplitNotesAtSelectionEdges(selection, true, selection->start, selection->end);
    } else if (BeginTimeSelectionEdit(true) != 0) {
        EndTimeSelectionEdit(true);
    }
}

// Command + J: the selected notes (cut at the time-selection edges), or with none the notes of the time
// selection (cut at its edges and selected for the join), become one note per layer and kind; a
// selection that was empty comes back afterwards with its range. Groups are kept unless a group of the
// track is marked for joining (selected), when the joined notes' groups merge.
void JoinSelection() {
    NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return;
    const bool wasEmpty = selection->count == 0;
    const float start = selection->start;
    const float end = selection->end;
    if (!wasEmpty) {
        NoteSetSplitAtRange(selection, true, true, false, 0, nullptr, false);
    } else {
        if (!(start < end) || BeginTimeSelectionEdit(true) == 0) return;
        EndTimeSelectionEdit(true);
        SelectAllNotes(false, start, end);
    }
    JoinSelectedNotes(nullptr, 0, !NoteGroupsAnySelected(DLTrackRecord(-1)));
    if (wasEmpty) {
        EditLockGuard lock;
        NoteSelectionClear(kClearKeepRange, kClearRefresh, kClearKeepEffectEdit);
        selection->start = start;
        selection->end = end;
    }
    ChordTrackDirty = true;
}

// Command + Shift + G: the selected groups dissolve, one level; with only a time selection, those of
// the notes in it, the empty selection and its range coming back afterwards.
void UngroupSelection() {
    NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return;
    const bool timeOnly = selection->count == 0 && selection->start < selection->end;
    if (selection->count == 0 && !timeOnly) return;
    const float start = selection->start;
    const float end = selection->end;
    if (timeOnly) SelectAllNotes(false, start, end);
    if (BeginApplyingEdits(nullptr, false, true, true, nullptr) != 0) {
        NoteGroupUngroup(selection, 0);
        EndApplyingEdits(false, nullptr, false);
    }
    if (timeOnly) {
        NoteSelectionClear(kClearKeepRange, kClearRefresh, kClearKeepEffectEdit);
        selection->start = start;
        selection->end = end;
    }
}

// Command + Shift + L: every layer of the current track is shown again and none is solo.
void ShowAllLayers() {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->tables == nullptr) return;
    for (uint32_t i = 0; i < track->layerCount; ++i) track->tables->layers[i].flags &= ~(kLayerHidden | kLayerSolo);
    SomeLayerSolo = false;
    NoteImageCacheClear(-1, false);
    SetAllPanelRebuildFlags(1);
    AskPanelsRefresh();
    DLTrackMarkChanged(0, -1);
}

}  // namespace

uint8_t ReplaceOnPaste = 0;

bool EditorKeyBegins() {
    if (CaptureRecording()) return false;
    RecordGuiActivity(0);
    DLStopSoundPreview(true);
    return true;
}

uint32_t EditorKeyCommand(uint32_t code) {
    switch (code) {
        case 1:
            SelectWholeTime();
            return 1;
        case 3:
            CopyEditRange();
            return 1;
        case 24:
            CopyEditRange();
            DeleteKeyCommand(code);
            return 1;
        case 8:
        case 127:
        case 2207:
            DeleteKeyCommand(code);
            return 1;
        case 27:
            EscapeKeyCommand();
            return 1;
        case 13:
            DLToggleMidiLearn();
            return 0;
        case 396:
        case 397:
        case 412:
        case 413:
        case 428:
        case 429:
        case 444:
        case 445:
        case 2444:
        case 2445:
        case 2476:
        case 2477:
            NudgeKeyCommand(code);
            return 1;
        case 398:
        case 399:
        case 414:
        case 415:
        case 430:
        case 431:
            TransposeKeyCommand(code);
            return 1;
        case 394:
        case 410:
            MarkerGoTo(code == 394 ? 1 : -1);
            return 0;
        case 4: {
            // Duplicate steps on the view's own beat grid.
            BeatGridEntry grid[kMaxBeatSubdivisions + 1];
            DuplicateSelection(grid, BuildBeatSubdivisions(grid, kMaxBeatSubdivisions + 1, -1, 0.0f));
            return 1;
        }
        case 7:
            GroupSelectedNotes(true);
            return 1;
        case 10:
            JoinSelection();
            return 1;
        case 263:
            UngroupSelection();
            return 1;
        case 266:
            SplitAtSelection();
            return 1;
        case 18:
            RunApplicationCommand(code);
            return 1;
        case 269:
            ShowAllLayers();
            return 0;
        case 515:
            if (NoteSelectionHasNotes(true)) FepCutFromSelection();
            return 1;
        case 22:
        case 278:
            PasteAtEditRange(code == 278);
            return 1;
        case 11:
            RunApplicationCommand(code);
            return 1;
        case 14:
            FepCreate(nullptr, 1, 0, 0);
            return 1;
        case 15:
        case 19:
            RunApplicationCommand(code);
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
            RunApplicationCommand(code);
            return 1;
        case 31:
            // Return finishes a harmonic transfer; otherwise it goes to the start like Home.
            if (HarmonicTransferMode1Active() || HarmonicTransferMode2Active()) {
                CloseInViewMenus(kCloseMenuBarMenus);
                HarmonicTransferEnd(false);
                return 1;
            }
            DLPlaybackToStart();
            return 1;
        case 30:
            DLPlaybackToStart();
            return 1;
        case 5:
            RunApplicationCommand(code);
            return 1;
        case 786:
            DLBakeEffects();
            return 1;
        case 775:
            // Option + G folds or unfolds the selected groups' notes.
            if (NoteSelectionSet != nullptr && NoteSelectionSet->count > 0) {
                NoteGroupsToggleFold();
                DLTrackMarkChanged(0, -1);
            }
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
        case 538:
        case 531:
            RunApplicationCommand(code);
            return 1;
        case 12:
            RunApplicationCommand(code);
            return 0;
        default:
            return 0;
    }
}
