// Changes the document model announces to whoever shows or plays it. A lower folder (document, storage,
// engine, render) that must let the application know something happened posts a typed record here
// instead of calling up through a hook: the application's listeners (installed by each program's
// composition root) redraw, drop stale images or renderings, and so on. Nothing above the announcer is
// named or called from it, and a program with no listener for a kind simply shows nothing for it.
// Announced on the main thread, a record reaches the listeners at once, in the order they listen; from
// any other thread it is posted to the main queue (platform/main_queue.h) and reaches them there.
#pragma once

#include <cstdint>
#include <functional>

struct UndoNoteMapEntry;

// What changed. Each kind says what its record's fields hold.
enum class DocumentChange : uint8_t {
    // The document of FepList entry fep (value -1) or of its FepCut value (0-based) was unloaded; the
    // entry stays. Announced on the main thread before the note sets bound to it are detached.
    FepDocumentUnloaded,
    // FepList entry fep (value -1) or its FepCut value (0-based) is being removed; the records still
    // exist while the listeners run. Announced on the main thread, once per cut of a removed Fep.
    FepDocumentRemoved,
    // The notes of a track changed, so its Fep or FepCut counts as changed; track: the track, -1 the current one.
    TrackChanged,
    // The main window's title must be shown again: the current track's changed state or the current
    // document's path changed; no fields.
    MainWindowTitle,
    // The Layers and Feps side panels must be built again: a layer or the instrument list changed; no
    // fields.
    SidePanelsRebuild,
    // The Sound family's panels must be built again: the selection they follow changed; no fields.
    SoundsPanelRebuild,
    // The note images the view keeps show old notes. value: kNoteImagesDropNow drops them all at once,
    // kNoteImagesDropAtNextPass asks the view's next notes pass to drop them; no other fields.
    NoteImagesStale,
    // The current track's length changed: the editing view takes its scroll range again; no fields.
    ViewScrollRange,
    // A project file was read into the current document: the views, the panels and the capture drop
    // what they kept of the document before. value: kDocumentReadWhole for an open of the whole
    // document, kDocumentReadRestored for an undo step read back; no other fields.
    CurrentDocumentRead,
    // The pitch axis's frequency range was set for the current track: the view's pitch-column tables
    // are built again; no fields.
    PitchColumnsStale,
    // A recording began into a track without frames: playback that plays audio turns silent, so that
    // the recording is not played back over itself; no fields.
    RecordingIntoEmptyTrack,
    // The note waveform editor, when it is the tool, shows note `value` of track `track`'s first note
    // list, or none (kWaveformShowsNoNote): the selection it follows changed.
    WaveformNoteShown,
    // An edit of temporal effect points ends: the selection it worked on was cleared, or a Sound Palette
    // command changes the effects it shows; no fields.
    TemporalEffectEditEnd,
    // A FepList entry whose stem pre-separation runs is being removed with its queued jobs, so the
    // running separation is to be cancelled; fep: the entry's Fep id.
    FepSeparationDropped,
    // An undo or redo of the current track was carried out: the running scripts hear of it; no fields.
    UndoCarriedOut,
    // The bar lines of the current track were detected again: the score layout builds its bars again; no
    // fields.
    ScoreBarsStale,
    // A preview of notes is about to start: the open menus close, and a script call running now
    // restores the selections and refreshes the views at its end; no fields.
    NotesPreviewStarting,
    // The view's in-window menus are to close, as a press, a key or playback starting asks: value holds
    // kCloseMenuBarMenus for the menu bar's drop-downs and kClosePopupMenu for the popup menu (both bits:
    // the drop-downs first); no other fields.
    InViewMenusClose,
    // FepList entry fep is to be shown in its side panel: its FepCut value (0-based), or the Fep itself
    // for -1. Announced on the main thread.
    FepShownInPanel,
    // The input device whose id is value is to be shown in the Input panel: a layer bound to it was
    // selected. Announced on the main thread.
    InputDeviceShownInPanel,
    // The Input panel is to be shown, opened when it is hidden: live input into layers began with no
    // device to play into them; no fields.
    InputPanelShown,
    // The editing view's context menu is to open at the pointer for the selection as it now stands (a
    // context press in the editing area); no fields. Announced on the main thread.
    EditMenuOpening,
    // The current Fep's own selected time range was set and its source's video is to follow: the video
    // window loops over the range as the FepList record now keeps it; no fields. Main thread.
    VideoRangeLoop,
    // The main view is to be drawn again (an editor mode, the recording state or the credits changed
    // what it shows); nothing while no main view exists; no fields.
    MainViewRedraw,
    // FepList entry fep (value -1) or its FepCut value (0-based) was added. Announced on the main thread only:
    // the scripts that hear of it run there.
    FepDocumentAdded,
    // A FepCut was made whose row of the Feps panel flies in from the editor; fep: the FepCut's Fep id.
    FepCutFlyIn,
    // A Sound Palette's Fep or FepCut was renamed, or a FepCut of a built-in palette removed: the palette
    // checks its selection again; no fields.
    PaletteDocumentsChanged,
    // Every FepList entry is about to be removed (a new list begins): the scripts' live FepList objects are
    // refreshed; no fields.
    FepListClearing,
    // The current Fep was unloaded: the background image's texture, made for its track, goes; no fields.
    CurrentFepUnloaded,
    // FepList entry fep, which has a video beside it, was renamed: the video window takes the entry's name as
    // its title.
    FepVideoRenamed,
    // A new, empty FepList was begun: the Layers panel marks the current track's first layer to reveal it; no
    // fields.
    FepListBegun,
    // A live recording into input layers is starting: the Layers panel shows its Master row, what the
    // recording goes to; no fields.
    InputLayerRecordingArmed,
    // The Feps, Layers and Sound family panels must be built again at the GUI's next refresh: a document, the
    // list, a layer or a sound changed; no fields.
    PanelsRefresh,
    // Bar indexes of the Fep whose id is fep moved: count > 0 bars inserted at value, count < 0 the bars
    // value .. value - count - 1 removed. Announced on the main thread only, like the four below: the
    // script objects that hold indexes live there.
    BarIndexesShifted,
    // Bars value .. value + count - 1 of the Fep whose id is fep moved to to .. to + count - 1.
    BarIndexesMoved,
    // Notes of the Fep whose id is fep inserted at value (count > 0) or the notes value .. value - count - 1
    // removed (count < 0).
    NoteIndexesShifted,
    // The notes of the Fep whose id is fep were reordered: indexMap holds the new index of each old one
    // (count entries).
    NoteIndexesReordered,
    // Notes value and to of the Fep whose id is fep traded places.
    NoteIndexesSwapped,
    // What the status file records changed (the FepList in use or its name, the Fepples' expanded setting):
    // the status file is written again; no fields.
    SessionStatusChanged,
    // The body of a note was replaced, so what the live script objects of the note made of its frames
    // no longer stands for them; fep: the Fep or FepCut id of the note's document, value: the note's
    // index in its first note list.
    NoteBodyReplaced,
    // The FepCut whose track is track was deleted: the undo files kept for it go and its history is
    // cleared before its block is freed. Announced on the main thread only.
    FepCutHistoryDropped,
    // FepList entry fep is being removed and its jobs are to leave the Fepper queue first. Announced on
    // the main thread with the documents and FepList locks held.
    FepQueueJobsDropped,
    // The current Fep, which has a video beside it, is being removed: the video window closes; no fields.
    FepVideoClosing,
    // A built-in category Fep of the Sound Palette was added and loaded: the palette builds its rows
    // again; no fields.
    SoundPaletteRebuild,
    // The current document's title was taken from a file it was opened or imported from
    // (document/document_title.h): the eleven title texts of the settings take it too; no fields.
    DocumentTitleTaken,
    // The Fep or FepCut owning track `track` is about to be written to its project file: its Fepple cuts,
    // which are never saved with it, are deleted first. Main thread.
    FepAboutToBeSaved,
    // A project file is about to be read over the whole document: playback stops and every track is
    // reset. value: 1 when the tracks' temporary files are kept. Main thread, before the edit lock is
    // taken.
    WholeDocumentReplacing,
    // A project file is about to be read back into track `track`, the current one: that track is reset,
    // the view kept. value: 1 when its temporary files are kept. Main thread.
    DocumentTrackReplacing,
    // An undo or redo step was read back into track `track` of the Fep or FepCut whose id is fep: the live
    // script objects of its notes follow restoredNotes (count entries, one per note the track held
    // before, document/notes/undo_note_map.h). Announced on the main thread only.
    FepNotesRestored,
    // An undo or redo step of the current Fep, whose video source exists, was restored: the video shows
    // the frame at the selection's start; no fields.
    RestoredVideoFrame,
    // The editing view (its key executor, or the empty view's Open button) asks for one of the
    // application's own commands by its editor key code (value): the File menu's Open, Save, Save As and
    // Export, Cancel All Fepping, the switch to the previous Fep, Reset Selection, the vocal-project
    // export, Update Source of the current Fep or Repeat Last Effect; the application runs it at once.
    // Main thread.
    ApplicationKeyCommand,
    // The main view's timer ticked: the application runs its idle work (the Fepper's pump, the deferred
    // track removals, the video window, the files a second start handed over); no fields. Main thread.
    MainViewTick,
    // Playback that a video accompanies started: the video window starts its picture and the held audio
    // with it; no fields. Main thread.
    VideoPlay,
    // Playback ended or was disposed: the video window pauses its picture (and may show the frame at the
    // selection's start); no fields. Any thread.
    VideoPause,
    // Playback loops over `seconds` .. `seconds` + `duration`: the video window loops its picture there.
    // Main thread.
    VideoLoop,
    // A command ended with audio files waiting in the open-file queue for the Fepper: the application
    // feps them now; no fields. Main thread.
    FepperFilesWaiting,
    // The drawn interface (its menu bar, a MIDI controller's deferred command) asks for a transport
    // command (value: its id, 255-262; any other id does nothing): the application runs it at once. Main
    // thread.
    TransportCommandAsked,
    // A window asks for a Help menu command (value: its id, 152-205): the application runs it at once.
    // Main thread.
    HelpCommandAsked,
    // Notes of the current track were moved, stretched, split, joined or redrawn: the panels that follow
    // the notes (the Harmonic Editor) show them again; no fields.
    NotesReshaped,
    // Notes live input records into the current track's layers changed: the view rebuilds the images it
    // keeps of them. With an indexMap, the count notes of track `track`'s first note list it names (the
    // view's rule for a large set applies); without one, record `value` of the live-input note table
    // (DLLiveNoteTable), or every record for -1. Announced on the main thread only.
    LiveNoteImagesStale,
    // Live input changed layers of the current track from `seconds` on: the view drops its images of the
    // notes of those layers that end later. indexMap: the layer ids (count of them). Announced on the
    // main thread only.
    LayerNoteImagesStale,
    // The transport moved the play pointer (the collapsed selection) to `seconds`: the view scrolls to
    // show it; no other fields.
    PlayPointerMoved,
    // A playback of the current track ended with the selection collapsed to the pointer: the view
    // scrolls to the pointer when it is out of view; no fields.
    PlaybackEndedAtPointer,
    // A Sound Palette click took away the effect a drag in the editing view may be working on: a drag in
    // progress ends; no fields.
    EditorDragEnd,
    // The layers panel's popup menu asks for a layer command (value: its id, 502-514, as the application's
    // layer commands number them) on layer `to` of the current track; count picks the stem of 512 and 513
    // (0 or 1 within the pair): the application runs it at once. Main thread.
    LayerCommandAsked,
    // Moves of panel sliders that learnt MIDI controllers made wait (gui/toolkit/controller_slider_moves.h):
    // the panels carry them out; no fields. Announced on the main thread from the main queue, never
    // under the edit lock.
    ControllerSliderMovesWaiting,
    // The Sound Palette's arming picked time-range effect `value` of the current track: the editing view
    // lists that effect's box for its temporal effect editing; no other fields. Main thread.
    PaletteRangeEffectPicked,
    // What lies under the pointer may have changed with the document: the main view's pointer-move
    // handler runs again at the last pointer position (EditorPointer), so that the status readout, the
    // hover and the cursor follow; no fields. Announced on the main thread only.
    PointerStatusStale,
    // A project file about to be opened has the backup a save that did not finish left beside it: the
    // application asks whether to open the backup instead and, on Yes, moves it over the file before the
    // open reads it. path: the project file's path, held as indexMap is; no other fields. Announced on the
    // main thread only, before the file is opened.
    ProjectBackupFound,
    // The export of the installed FepScript whose id is value was asked for, its proposed file name set
    // (scripting/host/fep_script_package.h): the application shows its save panel for the package at
    // once; no other fields. Main thread.
    FepScriptExportAsked,
};

// Values of a NoteImagesStale record.
constexpr int32_t kNoteImagesDropNow = 0;
constexpr int32_t kNoteImagesDropAtNextPass = 1;

// The value of a WaveformNoteShown record that shows no note.
constexpr int32_t kWaveformShowsNoNote = -1;

// Bits of an InViewMenusClose record's value.
constexpr int32_t kCloseMenuBarMenus = 1;
constexpr int32_t kClosePopupMenu = 2;

// Values of a CurrentDocumentRead record.
constexpr int32_t kDocumentReadWhole = 0;
constexpr int32_t kDocumentReadRestored = 1;

// The last kind: every kind from the first up to it is one a program's root must answer.
constexpr DocumentChange kLastDocumentChange = DocumentChange::FepScriptExportAsked;

struct DocumentChangeRecord {
    DocumentChange change = DocumentChange::FepDocumentUnloaded;
    int32_t track = -1;  // the track concerned; -1 none or every track
    int32_t fep = -1;    // the FepList entry concerned; -1 none
    int32_t value = 0;   // a kind's own number, as its kind says
    int32_t count = 0;   // how many items a kind concerns, as its kind says
    int32_t to = 0;      // where a kind's items went, as its kind says
    // An array the announcer owns, as its kind says: read only while the listeners run, which they do at
    // once for the kinds that carry one (announced on the main thread only).
    const uint32_t* indexMap = nullptr;
    // The note map of a restored undo step, as indexMap is held (FepNotesRestored only).
    const UndoNoteMapEntry* restoredNotes = nullptr;
    float seconds = 0.0f;   // a time of the current track, as its kind says
    float duration = 0.0f;  // a span from seconds, as its kind says
    // A file's path, as indexMap is held (ProjectBackupFound only).
    const char16_t* path = nullptr;
};

using DocumentChangeListener = std::function<void(const DocumentChangeRecord&)>;

// A listener stays until the handle that added it is removed with StopListeningToDocumentChanges.
using DocumentChangeListenerId = uint32_t;

// Adds a listener for every record of the kind. Main thread.
DocumentChangeListenerId ListenToDocumentChanges(DocumentChange change, DocumentChangeListener listener);

// Removes the listener; an unknown handle is ignored. Main thread.
void StopListeningToDocumentChanges(DocumentChangeListenerId id);

// Tells the listeners of the record's kind: at once on the main thread, through the main queue from any
// other thread. Any thread.
void AnnounceDocumentChange(const DocumentChangeRecord& record);

// Whether anything listens for the kind (each program's composition-root test asks). Main thread.
bool HasDocumentChangeListener(DocumentChange change);
