// Making a document current: the Fep or FepCut the user asks for is loaded when needed, its stored view
// (view start, time zoom, frequency range, selection) is restored into the editing view, and what depends
// on the shown document follows it: the editor's transient state, the side, input-layer and Sounds
// panels, the FepList panel's reveal mark, the input-device layers, the layer solo state, the pointer
// status and the video window. Switching back to the document shown before. Main thread.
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
// selection in view the cursor goes to the view's left edge. Holds the edit lock, taken after the
// document is loaded (loading takes the documents and FepList locks, so a caller that may open an
// unloaded document holds neither).
// The dependent state is refreshed (input-device layers, side panels, layer solo, groups, pointer
// status) and the video window follows: closed without a video, else looped over the stored selected
// range and sought to the selection. A busy input refuses the switch.
void FepActivate(int32_t fep, int32_t cutNumber, int32_t keepSelection);

// Activates the document that was current before the last switch (PreviousFep, PreviousFepCut);
// nothing without one. Switching back twice returns to where it started.
void FepSwitchToPrevious();

