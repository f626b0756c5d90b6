// The application's listeners to document change records (see view_change_listeners.h). Relies on the
// editor's title, side panels, note images (live input's too), scrolling, drags and pointer state, the
// Sound Palette's panels and drag, the panel refresh, the view's in-window menus, the capture's counters,
// the score layout, the video window, the live script objects of notes, the chord track and the main
// view's pointer hover for what each kind asks. Main thread.
#include "app/view_change_listeners.h"

#include <algorithm>
#include <vector>

#include "app/dialogs/video_window.h"
#include "audio_io/capture_counters.h"
#include "audio_io/input_layers/input_panel.h"
#include "document/document_changes.h"
#include "document/feps/fep_selected_range.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/timing/playback_mode.h"
#include "document/tracks/track_table.h"
#include "document/view_edit_hooks.h"
#include "document/view_ranges.h"
#include "editor/drag/drag_action.h"
#include "editor/drag/drag_callbacks.h"
#include "editor/editor_mouse_down.h"
#include "editor/editor_state_routines.h"
#include "editor/main_window_title.h"
#include "editor/notes/note_image_cache.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/notes/note_waveform_editor.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/view/pitch_column_cache.h"
#include "editor/side_panels.h"
#include "editor/effects/temporal_effect_drawing.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/view/view_scroll_range.h"
#include "gui/controller_panel_sliders.h"
#include "gui/edit_view_menu.h"
#include "editor/view/view_time_axis.h"
#include "gui/gui_panels.h"
#include "gui/in_window_menus.h"
#include "gui/input_panel_reveal.h"
#include "gui/main_opengl_view.h"
#include "gui/main_view_hover.h"
#include "gui/panel_titles.h"
#include "gui/popup_menu.h"
#include "gui/side_panel_refresh.h"
#include "gui/toolkit/main_view_presence.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "notation/score/score_layout.h"
#include "script_api/script_note_invalidation.h"
#include "scripting/events/builtin_script_calls.h"
#include "editor/effects/palette_notices.h"
#include "sounds/sounds_panel.h"

namespace {

std::vector<DocumentChangeListenerId> installed;

void Listen(DocumentChange change, void (*answer)(const DocumentChangeRecord&)) {
    installed.push_back(ListenToDocumentChanges(change, answer));
}

// What the views, panels and capture drop once a project file was read into the current document.
void AfterCurrentDocumentRead(const DocumentChangeRecord& record) {
    DLResetCaptureCounters();
    if (record.value == kDocumentReadWhole) {
        ResetEditorTransientState(false);
        DLCancelPaletteDrag(1);
        RefreshPanels(1);
    }
    DLCaptureResetNotify();
    if (record.value == kDocumentReadWhole) {
        ClearScrollRequest();
        ViewUpdateScrollRange();
    }
}

// The note waveform editor shows the note the record names, or none.
void ShowWaveformOfNote(const DocumentChangeRecord& record) {
    if (!IsWaveformEditMode()) return;
    const DLTrack* track = DLTrackRecord(record.track);
    const DLNote* note = nullptr;
    if (track != nullptr && record.value >= 0 && static_cast<uint32_t>(record.value) < track->noteLists[0].count) {
        note = &track->noteLists[0].notes[record.value];
    }
    ShowNoteWaveform(note, true);
}

// The video window loops over the current Fep's selected time range.
void LoopVideoOverRange(const DocumentChangeRecord&) {
    float start = -1.0f;
    float end = -1.0f;
    CurrentFepTimeRange(&start, &end);
    VideoWindowLoop(start, end - start);
}

// A document's request to rebuild the side panels raises the rebuild flags of the panels that show
// documents, layers and sounds (the Feps, Layers and Sound family panels) and asks for a refresh.
void RefreshDocumentPanels(const DocumentChangeRecord&) {
    PanelRebuild.feps = 1;
    PanelRebuild.layers = 1;
    PanelRebuild.soundFamily = 1;
    AskPanelsRefresh();
}

// The images of the notes live input changed are built again: the notes the record names, or the
// records of the live-input note table.
void RefreshLiveNoteImages(const DocumentChangeRecord& record) {
    if (record.indexMap == nullptr) {
        RefreshInputLayerNoteImages(record.value);
        return;
    }
    std::vector<uint32_t> indexes(record.indexMap, record.indexMap + record.count);
    NoteSet set{};
    set.indexes = indexes.data();
    set.count = set.capacity = static_cast<uint32_t>(indexes.size());
    set.start = set.end = -1.0f;
    set.track = static_cast<int16_t>(record.track);
    RefreshNoteSetImages(true, &set);
}

// The images of the notes of the changed layers that end after the record's time are dropped.
void DropLayerNoteImages(const DocumentChangeRecord& record) {
    const std::vector<uint16_t> ids(record.indexMap, record.indexMap + record.count);
    NoteImageCacheClearLayers(ids.data(), static_cast<uint32_t>(ids.size()), record.seconds);
}

}  // namespace

void InstallViewChangeListeners() {
    for (const DocumentChangeListenerId id : installed) StopListeningToDocumentChanges(id);
    installed.clear();
    Listen(DocumentChange::MainWindowTitle, [](const DocumentChangeRecord&) { SetMainWindowTitle(); });
    Listen(DocumentChange::SidePanelsRebuild, [](const DocumentChangeRecord&) { SidePanelsRebuild(); });
    Listen(DocumentChange::SoundsPanelRebuild, [](const DocumentChangeRecord&) { DLInvalidateSoundsPanel(); });
    Listen(DocumentChange::NoteImagesStale, [](const DocumentChangeRecord& record) {
        NoteImageCacheClear(-1, record.value == kNoteImagesDropAtNextPass);
    });
    Listen(DocumentChange::ViewScrollRange, [](const DocumentChangeRecord&) { ViewUpdateScrollRange(); });
    Listen(DocumentChange::CurrentDocumentRead, AfterCurrentDocumentRead);
    Listen(DocumentChange::PitchColumnsStale, [](const DocumentChangeRecord&) { FlushPitchColumnCache(); });
    Listen(DocumentChange::RecordingIntoEmptyTrack, [](const DocumentChangeRecord&) {
        // A recording plays no audio back over itself.
        if ((PlaybackModeSetting & kPlaybackModeAudio) != 0) SetViewStateWord(kPlaybackModeSilent, 0);
    });
    Listen(DocumentChange::WaveformNoteShown, ShowWaveformOfNote);
    Listen(DocumentChange::TemporalEffectEditEnd, [](const DocumentChangeRecord&) { EndTemporalEffectEdit(false); });
    Listen(DocumentChange::ScoreBarsStale, [](const DocumentChangeRecord&) { ScoreLayout::Instance().RebuildBars(); });
    Listen(DocumentChange::VideoRangeLoop, LoopVideoOverRange);
    Listen(DocumentChange::RestoredVideoFrame, [](const DocumentChangeRecord&) {
        if (NoteSelectionSet != nullptr) VideoWindowSeek(std::max(0.0f, NoteSelectionSet->start));
    });
    Listen(DocumentChange::VideoPlay, [](const DocumentChangeRecord&) { VideoWindowPlay(); });
    Listen(DocumentChange::VideoPause, [](const DocumentChangeRecord&) { VideoWindowPause(); });
    Listen(DocumentChange::VideoLoop,
           [](const DocumentChangeRecord& record) { VideoWindowLoop(record.seconds, record.duration); });
    Listen(DocumentChange::MainViewRedraw, [](const DocumentChangeRecord&) {
        if (QDOpenGLView* view = QDOpenGLView::MainView()) view->setNeedsDisplay();
    });
    Listen(DocumentChange::PanelsRefresh, RefreshDocumentPanels);
    Listen(DocumentChange::FepShownInPanel,
           [](const DocumentChangeRecord& record) { RevealFepInPanel(record.fep, record.value); });
    Listen(DocumentChange::InputDeviceShownInPanel, [](const DocumentChangeRecord& record) {
        DLSelectInputDeviceEntry(static_cast<uint32_t>(record.value));
    });
    Listen(DocumentChange::InputPanelShown, [](const DocumentChangeRecord&) {
        if (!IsPanelShown(kInputPanelId, true)) TogglePanelShown(kInputPanelId);
    });
    Listen(DocumentChange::EditMenuOpening, [](const DocumentChangeRecord&) { OpenEditMenu(); });
    Listen(DocumentChange::InViewMenusClose, [](const DocumentChangeRecord& record) {
        if ((record.value & kCloseMenuBarMenus) != 0) CloseMenuBarMenus(1);
        if ((record.value & kClosePopupMenu) != 0) ClosePopupMenu();
    });
    Listen(DocumentChange::LiveNoteImagesStale, RefreshLiveNoteImages);
    Listen(DocumentChange::LayerNoteImagesStale, DropLayerNoteImages);
    Listen(DocumentChange::PlayPointerMoved,
           [](const DocumentChangeRecord& record) { ScrollToTime(0, 0, 1, record.seconds, -1.0f); });
    Listen(DocumentChange::PlaybackEndedAtPointer,
           [](const DocumentChangeRecord&) { ScrollToSelectionAfterPlayback(true); });
    Listen(DocumentChange::EditorDragEnd, [](const DocumentChangeRecord&) {
        if (DragAction != kDragNone) EndDragAction();
    });
    Listen(DocumentChange::NoteBodyReplaced, [](const DocumentChangeRecord& record) {
        ScriptInvalidateNoteObjects(static_cast<uint32_t>(record.fep), static_cast<uint32_t>(record.value));
    });
    Listen(DocumentChange::ControllerSliderMovesWaiting,
           [](const DocumentChangeRecord&) { RunControllerSliderMoves(); });
    Listen(DocumentChange::PaletteRangeEffectPicked, [](const DocumentChangeRecord& record) {
        DLTrack* track = DLTrackRecord(-1);
        if (track == nullptr || record.value < 0) return;
        AddTemporalEffectPoint(&track->effects[record.value], -1, 0, static_cast<uint32_t>(record.value));
    });
    Listen(DocumentChange::PointerStatusStale, [](const DocumentChangeRecord&) {
        EditorOnMouseMove(0, EditorPointer.x + static_cast<int32_t>(ViewScrollX), EditorPointer.y, 0, kMainViewKind,
                          0);
    });
}
