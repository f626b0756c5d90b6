// Untouched copies: beside a Fep's project file the system keeps "%s.unedited" (the project file's
// path with ".unedited" appended), written when the Fep is made and never edited. Undo All puts the
// whole document back to it; Reset Selection the selected notes. The copy's test and its putting in
// place are storage/untouched_copy.h. Relies on the FepList
// (storage/fep_list.h), its removal (storage/fep_list_entries.h), activation (app/activation/fep_activation.h),
// FepCuts (document/feps/fep_cuts.h), the open of a project into a track (storage/project_open.h), the undo
// store, the Yes/No question (scripting/host/yes_no_question.h), the Harmonic Editor's refresh and the
// track command services (document/tracks/track_command_hooks.h).
// Main thread; the note loop of Reset Selection runs under the edit lock.
#pragma once

// Undo All: after a Yes to "MGS_QDundoall", puts the untouched copy in place of the current Fep's
// project file (copied to "%s.tmp" first and renamed over it, so a failed copy leaves the project
// file as it was and changes nothing else), removes the Fep's documents, cuts and undo state while
// keeping its entry, gives the entry a fresh undo history, a new Fep id, no selected range and no
// script mark, and activates it again, which loads the reverted file. Nothing without an untouched
// copy.
void RevertToUnedited();

// Reset Selection: with no notes selected and the whole-track time range, Undo All. Otherwise, when the
// current Fep has its untouched copy, puts the untouched version of each selected note back (the notes
// of the selected time range when no note is selected; nothing when it holds none), as one undo step:
// the copy is read into a temporary FepCut keeping its notes' identity numbers, and each selected note
// whose body carries an identity number found there takes that note's body, layer, levels and flags
// while keeping its own start, length, body id, notation, script attributes and undo carry; it leaves
// its note group. Notes without a match stay as they are. The selected range then covers the reverted
// notes (a range-only selection keeps its range and stays empty). Escape stops the note loop.
void RevertSelectionToUnedited();
