// Finding Feps and FepCuts in the FepList: by id, by name, by track, and the current one; the undo
// history that belongs to a track's owner; whether a script is bound to a track's owner. All id
// lookups are linear: entries in order, and for each entry its own id before its cuts' ids. Ids are
// never reused within a run, so a stale id simply finds nothing; 0 and 0x7fffffff find nothing at once.
// Finding a track by id, which may load the document, is storage/fep_list_lookup.h's. Callers that may
// race with list changes hold FepListMutex (storage/fep_list_locks.h).
#pragma once

#include <cstdint>

struct FepUndoHistory;

// Finds the Fep or FepCut with the id: *entry receives its entry index and *cut -1 for the Fep's own
// id, else the cut's index; both -1 when not found or for id 0 or 0x7fffffff. Either output may be null.
void FepListFindById(uint32_t id, int32_t* entry, int32_t* cut);

// The track of the Fep or FepCut with the id while its document is loaded; -1 when it is not loaded or
// no entry has the id. Loading it is storage/fep_list_lookup.h's TrackOfFepId.
int32_t TrackOfLoadedFep(uint32_t id);

// The id of the current cut (when currentCut is not 0) or of the current entry; 0x7fffffff when the
// current track or CurrentFep is not valid, or the current cut does not exist.
uint32_t CurrentFepId();

// The id of the Fep or FepCut that owns the track (-1 = current); 0x7fffffff when none.
uint32_t FepIdOfTrack(int32_t track);

// Index of the first entry whose name equals name under _wcsicoll; -1 when none or name is empty.
int32_t FepListFindByName(const char16_t* name);

// The name of the Fep or FepCut with the id (pointing into the list); null when not found.
char16_t* FepNameById(uint32_t id);

// True when the track is the entry's (-1 = CurrentFep) or one of its cuts' tracks. A track of -1
// (unloaded) never counts.
bool FepListEntryOwnsTrack(int32_t index, int32_t track);

// Through the track's owner (-1 = current track): whether it has an undo history, and the history
// itself (null when none).
bool HasUndoState(int32_t track);
FepUndoHistory* UndoStateOf(int32_t track);

// True when a running FepScript lists the id of the track's owner (-1 = current) among its bound
// Feps: the scripting host answers through the installed question (none installed: no Fep is bound).
bool FepIsBoundToScript(int32_t track);
// Whether a running FepScript has bound the Fep of that id; installed by the scripting host.
using ScriptBoundFepQuestion = bool (*)(uint32_t fepId);
// Installs the question (null removes it) and returns the one it replaces. At start-up.
ScriptBoundFepQuestion SetScriptBoundFepQuestion(ScriptBoundFepQuestion question);

// True when the current track and CurrentFep are valid and the current entry's track is not -1.
bool CurrentFepIsLoaded();
