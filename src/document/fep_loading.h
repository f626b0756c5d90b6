// Making a Fep current, unloading a Fep's documents, and making room in the track table before a Fep
// is loaded. Relies on storage/fep_list.h and document/track_table.h. Main thread.
#pragma once

#include <cstdint>

// Makes the Fep fep (an index below FepListCount, tested unsigned) current, showing its FepCut
// cutNumber - 1 (0 = the Fep itself, -1 = the cut it showed last). Nothing for a bad index, a cut
// number above the cut count or a Fep whose separation has not finished. When the request names
// another document than the current one, its view is stored (FepStoreViewState), playback stops and
// PreviousFep and PreviousFepCut remember it. The panels are asked to refresh and the new document is
// revealed in the FepList panel (FepMarkModified); a document without a track clears the selection.
// keepSelection: the document being left keeps its stored selection. An unloaded entry whose project
// file is gone prunes the finished entries whose files are gone instead.
// An unloaded Sound Palette asked for with cut number 0 opens or closes its FepCut list. The document is
// loaded when needed, its track made current in the view, and its view start (-1 = the track's start)
// and time zoom restored, the view start kept inside the track. A separated Fep just read from a
// project file below version 118 has its bar lines detected again after one undo step, with a notice.
// A document without a stored tempo takes its track's. The current track's notes are sorted, its
// extent recomputed and the document's stored selection and selected range restored; without a
// selection in view the cursor goes to the view's left edge. Holds the edit lock.
// A Fep with a video loops the video window over its stored selected range.
// Interim: input layers, palette drag, smooth scroll, side-panel refreshes and video open/close/seek not done.
void FepActivate(int32_t fep, int32_t cutNumber, int32_t keepSelection);

// Activates the document that was current before the last switch (PreviousFep, PreviousFepCut);
// nothing without one. Switching back twice returns to where it started.
void FepSwitchToPrevious();

// Whether PreviousFep names an entry of the FepList (the View menu's switch item).
bool HasPreviousFep();

// CurrentFep.
int32_t CurrentFepIndex();

// Unloads the Fep's document and its FepCuts' documents: their tracks are removed (the slots stay
// counted and free, so other tracks keep their indexes), the tracks of the entry and cuts become -1,
// references to the Fep are invalidated and, when one of them was current, DLCurrentTrack and the
// editor's note indexes become -1. noQuestion: do not ask whether to save. allowCancel: reserved.
// Returns 1 when the Fep was unloaded, 0 when fep names no loaded entry.
// Interim: changes are never saved and no question is asked.
int32_t FepUnload(int32_t fep, int32_t noQuestion, int32_t allowCancel);

// Makes sure the track table can take one more document for entryIndex. *unloaded (may be null) tells
// whether other Feps were unloaded for it. False when no room can be made.
// Interim: no Fep is unloaded; the answer is whether a slot is free now.
bool FepListMakeTrackRoom(bool* unloaded, int32_t entryIndex);
