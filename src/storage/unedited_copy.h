// Untouched copies: beside a Fep's project file the system keeps "%s.unedited" (the project file's
// path with ".unedited" appended), written when the Fep is made and never edited. Undo All puts the
// whole document back to it; Reset Selection the selected notes. Relies on the FepList
// (storage/fep_list.h), its removal (storage/fep_list_entries.h), activation (document/fep_loading.h)
// and the shell's questions (storage/file_command_hooks.h). Main thread.
#pragma once

// True when the current entry exists, shows the Fep itself (no FepCut) and its untouched copy is on
// disk. An empty or missing uneditedPath is set to "%s.unedited" of the document path and tested
// again; when that is missing too, uneditedPath is cleared.
bool CurrentFepHasUneditedCopy();

// Undo All: after a Yes to "MGS_QDundoall", puts the untouched copy in place of the current Fep's
// project file (copied to "%s.tmp" first and renamed over it, so a failed copy leaves the project
// file as it was and changes nothing else), removes the Fep's documents, cuts and undo state while
// keeping its entry, gives the entry a fresh undo history, a new Fep id, no selected range and no
// script mark, and activates it again, which loads the reverted file. Nothing without an untouched
// copy.
void RevertToUnedited();

// Reset Selection: with no notes selected and the whole-track time range, Undo All.
// Interim: the note-by-note reset of a selection is not built; with notes or a range selected
// nothing changes.
void RevertSelectionToUnedited();
