// The saved selection and selected time range of each track: two note sets whose ids the track records,
// kept while a script runs or while another Fep is shown, and the sets that stand for a track's
// selection and range. Relies on document/notes/note_set.h, document/tracks/track_table.h, document/selection/selection.h (the
// whole-time selection), document/tracks/track_extent.h and document/script_context_state.h. Main thread.
#pragma once

#include <cstdint>

struct NoteSet;

// Copies the selection into the track's saved selection set, made when missing (keep 1, capacity
// max(1, selection count)). 1 on success; 0 with nothing changed for a negative track or one not below
// DLNumTracks, or when memory fails.
uint32_t NoteSelectionSave(int32_t track);

// NoteSelectionSave for a script call. When the user selected the whole time (Command+A: no note
// listed, the extent 0 .. kWholeRangeEnd), the saved set that the script sees lists the notes that
// selection stands for (every note that could be selected: visible, not on a locked layer) and its
// extent ends where the track's bars or its latest note end, so selected_notes and the selected time
// range say what the view shows. NoteSelectionRestoreAfterScript puts the whole-time selection back
// when the script left that list as it was.
uint32_t NoteSelectionSaveForScript(int32_t track);
// NoteSelectionRestore at the end of a script call (see NoteSelectionSaveForScript).
uint32_t NoteSelectionRestoreAfterScript(int32_t track);

// Copies the track's saved selection set into the selection; with no saved set the selection is
// emptied (count 0, ranges -1.0). 1 on success; 0 with nothing changed for a bad track or when memory
// fails.
uint32_t NoteSelectionRestore(int32_t track);

// Stores (start, end) as the range of NoteRangeSet, then copies that set into the track's saved range
// set, made when missing (keep 1, capacity max(1, NoteRangeSet's count)). 1 on success; 0 with nothing
// changed for a bad track or when memory fails.
uint32_t NoteSelectionSaveRange(int32_t track, float start, float end);

// Copies the track's saved range set into NoteRangeSet and gives its start and end (either output may
// be null). With no saved set NoteRangeSet gets count 0 and ranges -1.0 and the outputs are untouched.
// 1 when a saved range was restored; 0 otherwise, and with nothing changed for a bad track.
uint32_t NoteSelectionRestoreRange(int32_t track, float* start, float* end);

// The track's saved selection / range set id; with create and none, makes one (keep 1, capacity 1) and
// records its id. 0 = none (also for a bad track or when memory fails).
uint32_t NoteSelectionSavedSetId(int32_t track, bool create);
uint32_t NoteSelectionSavedRangeId(int32_t track, bool create);

// Removes the track's saved selection / range set and zeroes the recorded id; returns the removal's
// result (0 also for a bad track or when there was none).
uint32_t NoteSelectionDropSaved(int32_t track);
uint32_t NoteSelectionDropSavedRange(int32_t track);

// The set that stands for a track's (-1 = current) selection: while no script runs, the selection for
// the current track and null for any other; while a script runs, the track's saved selection set when
// it has one, else the same as outside a script.
NoteSet* NoteSelectionOfTrack(int32_t track);
// The same for the selected range: NoteRangeSet and the saved range set.
NoteSet* NoteRangeOfTrack(int32_t track);
