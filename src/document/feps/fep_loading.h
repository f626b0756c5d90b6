// Unloading a Fep's documents, making room in the track table before a Fep is loaded, creating Feps,
// deleting a document by its track or id, and pruning the entries whose files are gone (making a Fep
// current is app/activation/fep_activation.h, reached from here through FepViewActivate). Relies on
// document/feps/fep_list_array.h, document/tracks/track_table.h and the FepList services of document/feps/fep_cut_hooks.h.
// Main thread.
#pragma once

#include <cstdint>

// CurrentFep.
int32_t CurrentFepIndex();

// FepList indexes that room-making must not unload: count entries of entries.
struct FepKeepList {
    uint8_t count;
    const uint8_t* entries;
};

// Loaded Feps below which room-making stops for a Fep, loaded palettes (not the Classic ones) below which
// it stops for a palette, and the track count above which something goes anyway.
constexpr uint32_t kMostLoadedFeps = 3;
constexpr uint32_t kMostLoadedPalettes = 32;
constexpr uint32_t kTracksBeforeRoomIsMade = 512;

// Unloads the Fep's document and its FepCuts' documents (-1 and other bad indexes, an unloaded entry and
// a busy input refuse with 0). A changed Fep is saved first without asking when it is a palette, else
// after the question "MGS_QDsavebeforeunloadtitle" with "MGS_QDsavechanges" (allowCancel: Yes/No/Cancel)
// or "MGS_QDsavebeforeunload" (Yes/No) formatted with its name; noQuestion unloads without saving.
// Cancel, and a save that fails, leave the Fep loaded and changed (0). Script edits of the Fep and its
// FepCuts are committed and their scripts' bars trimmed; the tracks are removed (slots stay counted and
// free), references invalidated, the changed mark cleared, and when one was current DLCurrentTrack and
// the note indexes become -1. Unless noQuestion, a Fep whose file is gone prunes the finished entries
// whose files are gone, and CurrentFep and PreviousFep become -1 when it was current. With allowCancel
// the most recently activated other loaded Fep (not a palette, not loaded in the background) becomes
// current. Takes the documents and FepList locks for the current Fep, in a script call or outside a
// native command (lock order allowing), else the FepList lock. Returns 1 when unloaded. Live input stops
// first for the current Fep. Each document's undo note files close apart; a current Fep's texture goes.
int32_t FepUnload(int32_t fep, int32_t noQuestion, int32_t allowCancel);

// Whether the loaded entry or one of its FepCuts has unsaved changes; false when not loaded.
bool FepHasUnsavedChanges(uint32_t fep);

// The loaded entries that are palettes (palettes) or not; "#Classic#" and "#Classic Drum Kit#" count
// only with includeClassic.
uint32_t CountLoadedFeps(bool palettes, bool includeClassic);

// Unloads Feps until there is room for one more document for forEntry (-1 a new Fep): below 3 loaded
// Feps, or 32 loaded palettes when forEntry is a palette, and at most 512 tracks. Victims are taken the
// least recently activated first: palettes not activated within the last second (for a palette), then
// unchanged Feps, then changed ones (with the save question); never forEntry, the current entry, an
// entry in keep, the playing or current track's, the loop area's or the clipboard's source. Off the main
// thread only palettes are unloaded, so no room is made for a Fep there. Always returns 1.
int32_t FepListMakeRoom(const FepKeepList* keep, int32_t forEntry);

// Deletes the document that owns the track: a Fep leaves the FepList (its project file too with
// removeFile), a FepCut is deleted (FepCutDelete with quiet). Nothing when no document owns the track.
void DLDeleteTrackDocument(int32_t track, int32_t removeFile, int32_t quiet);

// Deletes the document with the id: a FepCut through FepCutDelete; a Fep (its changed mark cleared
// first when quiet) leaves the FepList, and with removeFile its project file is deleted afterwards.
// Nothing for an unknown id.
void FepDeleteById(uint32_t fepId, int32_t removeFile, int32_t quiet);

// Removes every finished entry (Fepper state 100 or 101) whose project file is gone, loaded ones too,
// except a loaded one with unsaved changes (a new Fep has no file until it is saved); saves the FepList
// when one went.
void FepListPruneMissing();

// Creates a Fep with a new empty track (DLAddEmptyTrack) at the end of the FepList and returns its index,
// or -1. Room is made first (FepListMakeRoom). Without a path it is named "Fep n" in the Feps folder;
// with one it is named after the file without its extension (a palette name "#...#" whole, refused when
// it holds '/' or a control character, so it never leaves its folder), its project file ".fep" in the
// Feps folder made unique; with quiet an absolute path is taken as it stands and refused (-1) when its
// file exists, and the entry goes right after the current one. With activate it becomes current, and
// unless quiet it is revealed. The FepList is saved and the scripts told. "There is a problem
// allocating memory for the Fep and it cannot be created." (unless quiet) when the list cannot grow; the
// new track is then removed again. Live input into layers stops first; busy input refuses (-1). With saveNow the new document is written to
// its project file (its changed marks cleared when that succeeds) before it is activated. Holds the
// FepList lock.
int32_t FepCreate(const char16_t* path, int32_t activate, int32_t quiet, int32_t saveNow);
