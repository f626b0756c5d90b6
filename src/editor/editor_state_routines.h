// Editor state routines shared by document loading, the undo restore and the editor's handlers: the
// pointer state reset, the playback and scale mode words with their animated transitions, the
// temporary cursor, the edit backup of a note body and the pointer tests against the selection's time
// range. Relies on gui/toolkit/main_view_presence.h, editor/pointer_transient_state.h, document/selection/selection.h,
// document/notes/note_set.h and platform/clocks.h. All of it is main-thread state.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// The scale mode that the undo restore and every reset go to.
constexpr uint32_t kScaleModeDefault = 32;

// The scale mode word (the setting "DL Scale Mode"), animated like the playback mode word
// (document/timing/playback_mode.h).
extern uint32_t ScaleModeSetting;
extern uint32_t ScaleModeTarget;
extern uint32_t ScaleModeChangeTime;

// Set while a temporary cursor is shown.
extern bool TemporaryCursorShown;

// The copy BackupNoteData made of the body of the note being edited; null until the first backup.
// Owned here.
extern DLNoteData* EditBackupNoteData;

// Returns the pointer-interaction state to idle. Without keepCurrentNote the current note becomes -1
// and the press value and press flags are cleared as well. Always: counters and hover flags cleared,
// pending anchors -1, hover values, the extra flag and the hover byte 0.
void ResetEditorTransientState(bool keepCurrentNote);

// Sets the playback mode to mode. With bit 0 of suppress set, does nothing. When the main view exists
// and the mode differs, the word becomes old | mode with mode as the target and the start time taken;
// otherwise the word becomes mode. Then a redraw is requested and the temporary cursor is cleared.
void SetViewStateWord(uint32_t mode, uint32_t suppress);

// Takes SetViewStateWord's arguments but always goes to scale mode 32 (mode is not used). With bit 0 of
// suppress set, does nothing. Without a main view, or when the mode is already 32, the word becomes 32
// at once; otherwise old | 32 with target 32 and the start time. A redraw is requested in both cases.
void ResetScaleMode(uint32_t mode, uint32_t suppress);

// Removes a temporary cursor: when one is shown the flag is cleared (the arrow cursor comes back);
// else the cursor is chosen anew.
void ClearTransientCursor();

// Copies the note's body whole (same id) into EditBackupNoteData, replacing the previous backup, and
// moves the copy's first and end frame by the note's start frame so that they count track frames.
// A note without a body leaves the backup as it was. Returns 1 (0 only when memory fails).
int BackupNoteData(const DLNote* note);

// Whether note noteIndex of the current track is selected, the selection's time range is not empty
// (end > start) and start <= time <= end.
bool SelectedNoteInSelectionRange(int32_t noteIndex, float time);

// Whether groupId is not 0, the group or a group enclosing it in the current track is selected, the
// selection's time range is not empty and start <= time <= end.
bool GroupInSelectionRange(uint32_t groupId, float time);

// Absolute value of a float.
float FloatAbs(float x);
