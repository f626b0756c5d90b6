// The naming and save commands of the FepList: where a Fep's document is saved, under which path and
// name the FepList then knows it, the names of copies, and the Save As panel's proposal. Writing the
// project file is the project writer's job (storage/project_save.h). Relies on storage/fep_list.h and
// the shell's panels and questions (storage/file_command_hooks.h). Main thread.
#pragma once

#include <cstdint>

// Gives entry index (-1 = CurrentFep) path as its document path. Refuses (returns 0, nothing changed)
// when another entry whose document is loaded already has exactly that path, or when the entry or path
// is missing; otherwise returns 1.
int32_t FepListSetEntryPath(const char16_t* path, int32_t index);

// Modes of the save panel.
constexpr int32_t kSavePanelSaveAs = 9;
constexpr int32_t kSavePanelCopy = 10;

// Proposes a name and shows the save panel for entry index (-1 = CurrentFep), or with forCut for its
// current FepCut. False (nothing shown) when that document is not loaded. Playback is stopped first.
// The proposal is the document path (a Fep that has one, not forCut), otherwise the Fep's name or
// "%s [%s]" (the cut's name, the Fep's name) with the extension of the export format last chosen.
bool SaveFepAsPanel(int32_t index, bool forCut);

// Writes the entry's loaded document to path. copyOnly: a copy, nothing else changes. Otherwise the
// Fep takes the file's name (at most 127 units) as its own and its track's, the FepList is saved, the
// file written and, when that succeeds, the changed marks cleared. The writer's result; 0 when the
// document is not loaded.
int32_t SaveFepAs(const char16_t* path, int32_t index, bool copyOnly);

// The path for a copy of the entry in its document's folder (the Feps folder without one), into out
// (kFepPathCapacity units): "name - Copy.fep", or numbered ("Song - Copy 2.fep", "Song - Copy 4" gives
// "Song - Copy 5.fep", "Take 3" gives "Take 3 - Copy.fep" then "Take - Copy 2.fep") until no entry has
// the name (under _wcsicoll). Empty for a missing entry.
void MakeCopyName(char16_t* out, int32_t index);

// Saves a copy of the entry's document under path's folder and name with ".fep" and adds it to the
// FepList after the current entry, with an untouched copy of its own (the source's when there is one,
// else the new file; none when it cannot be made), the source's view, time range, source fields and
// FepCut records (fresh ids, no flags). Returns the writer's result; no entry when it fails.
int32_t SaveFepCopy(const char16_t* path, int32_t index);

// Writes the entry's (-1 = CurrentFep) project file to its document path when its document is loaded;
// the changed marks of the entry and its cuts are cleared unless that write failed. Returns 0 when the
// write failed, 1 otherwise.
int32_t SaveFepIfAllowed(int32_t index);

// Whether the entry's project file lies directly in the shared folder (the folder of its document path
// equals the shared folder's path, at least 5 units long).
bool FepIsInSharedFolder(int32_t index);
