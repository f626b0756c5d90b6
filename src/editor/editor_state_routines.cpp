// Editor state routines (see editor_state_routines.h). Main thread only.
#include "editor/editor_state_routines.h"

#include <cmath>
#include <new>

#include "audio_io/playback/transport.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/selection/selection_queries.h"
#include "document/timing/playback_mode.h"
#include "document/tracks/track_table.h"
#include "editor/mouse_cursor.h"
#include "gui/toolkit/main_view_presence.h"
#include "editor/pointer_transient_state.h"
#include "platform/clocks.h"

// Resets and updates the editor's main-thread globals: pointer state, two mode words, the
// temporary cursor flag and one owned note body copy. A mode change with the main view present
// leaves a mixed word, old bits joined with new ones, while a separate target holds the final mode
// and a time stamp marks the start. The range tests at the end combine a selected note or group
// with the time span of NoteSelectionSet.
uint32_t ScaleModeSetting = kScaleModeDefault;
uint32_t ScaleModeTarget = kScaleModeDefault;
uint32_t ScaleModeChangeTime = 0;
bool TemporaryCursorShown = false;
DLNoteData* EditBackupNoteData = nullptr;

void ResetEditorTransientState(bool keepCurrentNote) {
    PointerTransientState& s = PointerState;
    if (!keepCurrentNote) {
        CurrentNoteIndex = -1;
        s.pressValue = 0;
        for (bool& flag : s.pressFlags) flag = false;
    }
    s.counters[0] = 0;
    s.counters[1] = 0;
    for (bool& flag : s.hoverFlags) flag = false;
    s.pendingAnchors[0] = -1;
    s.pendingAnchors[1] = -1;
    s.hoverValues[0] = 0;
    s.hoverValues[1] = 0;
    s.hoverExtraFlag = false;
    s.hoverByte = 0;
}

void SetViewStateWord(uint32_t mode, uint32_t suppress) {
    if ((suppress & 1) != 0) return;
    if (MainViewExists && PlaybackModeSetting != mode) {
        // A change from 1 to 4 leaves the word at 5 and the target at 4. As 5 still differs from
        // 4, a repeated call with mode 4 takes this branch again and restarts the time.
        PlaybackModeSetting |= mode;
        PlaybackModeTarget = mode;
        PlaybackModeChangeTime = GetTime100ths();
    } else {
        PlaybackModeSetting = mode;
        PlaybackModeTarget = mode;
    }
    DLPausePlaybackForViewChange();
    RequestMainViewRedraw();
    ClearTransientCursor();
}

void ResetScaleMode(uint32_t /*mode*/, uint32_t suppress) {
    if ((suppress & 1) != 0) return;
    // Without a view there is no transition to show, so the word settles at 32 at once; with one,
    // a word of 2 becomes 34.
    if (!MainViewExists || ScaleModeSetting == kScaleModeDefault) {
        ScaleModeSetting = kScaleModeDefault;
    } else {
        ScaleModeSetting |= kScaleModeDefault;
        ScaleModeChangeTime = GetTime100ths();
    }
    ScaleModeTarget = kScaleModeDefault;
    RequestMainViewRedraw();
}

void ClearTransientCursor() {
    if (!TemporaryCursorShown) return;
    TemporaryCursorShown = false;
    UpdateMouseCursor();
}

int BackupNoteData(const DLNote* note) {
    if (note == nullptr || note->part.body == nullptr) return 1;
    DLNoteData* copy = nullptr;
    // The copy is made before the old backup is destroyed, so a failed copy leaves the previous
    // backup usable.
    if (NoteDataCopy(note->part.body, &copy, false, false, true, 0, nullptr, true, -1.0f, -1.0f, true) == 0) {
        return 0;
    }
    if (EditBackupNoteData != nullptr) {
        DLNoteDataDestroy(EditBackupNoteData);
        delete EditBackupNoteData;
    }
    // A body covering frames 0 to 50 in a note starting at track frame 200 is stored as 200 to
    // 250.
    const int32_t startFrame = DLTimeToFrame(DLCurrentTrack, note->placementStart);
    copy->firstFrame += startFrame;
    copy->endFrame += startFrame;
    EditBackupNoteData = copy;
    return 1;
}

// Whether the selection's time range is not empty and holds time.
static bool SelectionRangeHolds(float time) {
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return false;
    if (!(selection->end > selection->start)) return false;
    // Both ends count as inside: a range of 2.0 to 3.0 holds 3.0.
    return selection->start <= time && time <= selection->end;
}

bool SelectedNoteInSelectionRange(int32_t noteIndex, float time) {
    if (noteIndex < 0 || !NoteIsSelected(noteIndex, nullptr)) return false;
    return SelectionRangeHolds(time);
}

bool GroupInSelectionRange(uint32_t groupId, float time) {
    if (groupId == 0 || DLCurrentTrack < 0) return false;
    if (!NoteGroupChainSelected(&DLTracks[DLCurrentTrack], groupId, false)) return false;
    return SelectionRangeHolds(time);
}

float FloatAbs(float x) { return std::fabs(x); }
