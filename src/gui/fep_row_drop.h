// A Feps panel row dragged onto the editor: the audible notes of the Fep, FepCut or layer group are
// copied into the current Fep at the drop point as a named note group that becomes the selection, and
// the pointer carries them on from there; with no current Fep one is made first, taking the source's
// time signature and tempo. Runs on the main task during the row drag, holding no lock; takes the edit
// lock around the copy.
#pragma once

#include <cstdint>
#include <string>

// The name of the group made from the source's notes: a layer group of two or more layers "%s - %s" of
// the Fep's name and the first layer's name, followed by ", %s" per further layer while the text stays
// within 254 characters and "…" once it would not; one layer "%s - %s"; otherwise the source's own name.
std::u16string DroppedGroupName(const char16_t* fepName, const char16_t* const* layerNames, uint32_t layerCount);

// Copies the notes of the Fep or FepCut with the id (layer >= 0: the layers marked with it in the Feps
// panel, or that layer alone) into the current Fep at the time under (x, y) in the main view's points.
// An unloaded Fep is loaded first; a FepCut without a track, a source without audible notes or a failed
// collection gives 0, and so does a call while no panel drag runs. Stores an undo step, clears the
// selection and selects the new group; then ends the panel drag and starts a move of the new notes with
// the pointer (BeginNoteDragAt). 1 when done.
int32_t FepCreateFromSelection(int32_t x, int32_t y, uint32_t fepId, int32_t layer);
