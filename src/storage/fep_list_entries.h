// Adding, loading and removing FepList entries: every way a Fep enters the list goes through
// FepListAddFep and every way it leaves through FepListRemoveFep; in between its document is loaded
// into a free slot of the track table on demand (FepListEnsureLoaded, FepListLoadDocument) through the
// project reader (storage/project_open.h), and its headers are read without loading
// (FepListLoadEntryDocument). Relies on storage/fep_list.h, storage/fep_list_locks.h and the undo
// store (storage/undo_store.h). Main thread. Lock order: DocumentsMutex, then FepListMutex; the
// project reader runs without FepListMutex so that a long load does not block the panels.
#pragma once

#include <cstdint>

// Adds a Fep for path (a ".fep" or ".odl" project file, an audio or video file to be fepped, or a bare
// name without folder) and returns its entry index, or -1 when the list cannot grow (shown as "There is
// a problem allocating memory for the Fep and it cannot be added." unless quiet).
// batch (bit 0): no duplicate check, not treated as an opened document, the FepList file not saved.
// activate: make the new entry current even when another is. quiet (bit 0): no activation, no
// modified mark, no message. insertAfterCurrent: place the entry just after the current one.
// fromTraktor: the name begins with "[From Traktor]".
// A project file already in the list (same documentPath under _wcsicoll) is not added again: its index
// is returned. An opened project's entry is finished (state 100) and its headers are read; a file to
// be fepped waits (state 255); a bare name is finished (100). Takes FepListMutex.
int32_t FepListAddFep(const char16_t* path, uint32_t batch, bool activate, uint32_t quiet, bool insertAfterCurrent,
                      bool fromTraktor);

// Named values of FepListRemoveFep's flags, for call sites.
constexpr bool kRemoveFepThroughUnload = false;  // direct: documents go through FepUnload
constexpr bool kRemoveFepAtOnce = true;          // direct: documents go at once, unasked
constexpr bool kRemoveFepKeepJobs = false;       // dropJobs
constexpr bool kRemoveFepDropJobs = true;        // dropJobs: its Fepper queue jobs go first
constexpr uint32_t kRemoveFepWholeEntry = 0;     // keepEntry: the entry goes too
constexpr uint32_t kRemoveFepKeepEntry = 1;      // keepEntry: only documents, cuts and undo block go
constexpr bool kRemoveFepKeepFiles = false;      // deleteFiles
constexpr bool kRemoveFepDeleteFiles = true;     // deleteFiles: project file and copies are deleted

// Removes the Fep index (-1 = CurrentFep) and everything it owns: its loaded tracks and its FepCuts'
// (direct: at once, without the unload question; otherwise through FepUnload), their note sets and
// undo histories. dropJobs: take its jobs out of the Fepper queue first. keepEntry (bit 0): only the
// documents, cuts and undo block go; the entry stays. deleteFiles: also delete the project file, the
// untouched copy and, unless another entry uses a source copy of the same name, the source copy.
// Nothing for an invalid index or while input is loaded or recorded into the Fep's track. CurrentFep
// and PreviousFep follow the entries they named. Holds DocumentsMutex and FepListMutex throughout.
void FepListRemoveFep(int32_t index, bool direct, bool dropJobs, uint32_t keepEntry, bool deleteFiles);

// Removes every entry whose separation is finished (100 or 101), whose project file does not exist
// and whose document is not loaded, with its Fepper jobs.
void FepListPruneFinished();

// True when the entry's (-1 = CurrentFep) document is loaded, loading it when needed (room is made in
// the track table first; *unloadedSomething, when given, tells whether other Feps were unloaded); the
// note sets of the Fep and its cuts are bound to the new tracks. flag skips the drum-layer note pass.
// False for an index out of range, when no room can be made or the load fails.
bool FepListEnsureLoaded(int32_t index, bool* unloadedSomething, int32_t flag);

// Loads the entry's project file into free slots of the track table and binds it: the entry takes the
// first track, its FepCuts the cut tracks the file brought, the track the entry's name; the load count
// rises and the changed marks are cleared. Stored body ids are kept when the document was loaded
// before in this run. flag skips the drum-layer note pass. True on success; the reader shows its own
// messages.
bool FepListLoadDocument(int32_t index, int32_t flag);

// When the entry has a documentPath, reads only its track headers into the entry and its FepCuts
// (duration, keys, name, tempo, source fields). True when the headers were read.
bool FepListLoadEntryDocument(int32_t index);
