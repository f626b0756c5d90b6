// The selection and selected time range stored with each Fep and FepCut: when another document is
// shown, or the FepList is saved, the loaded track's selection goes into note sets of the track whose
// ids the entry (or cut) records, and comes back from them when the document is shown again. Also the
// notice to script objects and note sets that a Fep or FepCut was unloaded or is gone.
// Everything does nothing for a document that is not loaded, or an index or cut out of range.
// Main thread, in the callers' edit brackets.
#pragma once

#include <cstdint>

// Copies the loaded track's selection into the track's own note set (NoteSelectionSave) and, on
// success, records the set's id in the entry's (-1 = CurrentFep) or cut's selectionSetId.
void FepListStoreSelection(int32_t index);
void FepCutStoreSelection(int32_t index, int32_t cut);

// Gives the track back the recorded selection set id and restores the selection from it.
void FepListRestoreSelection(int32_t index);
void FepCutRestoreSelection(int32_t index, int32_t cut);

// Stores selStart and selEnd as the track's selected range (NoteSelectionSaveRange) and, on success,
// records the range set's id in rangeSetId.
void FepListStoreSelectionRange(int32_t index);
void FepCutStoreSelectionRange(int32_t index, int32_t cut);

// Gives the track back the recorded range set id and restores the range into selStart and selEnd.
void FepListRestoreSelectionRange(int32_t index);
void FepCutRestoreSelectionRange(int32_t index, int32_t cut);

// Frees the track's selection (or range) note set and zeroes the recorded id.
void FepListFreeSelectionSet(int32_t index);
void FepListFreeSelectionRangeSet(int32_t index);
void FepCutFreeSelectionSet(int32_t index, int32_t cut);
void FepCutFreeSelectionRangeSet(int32_t index, int32_t cut);

// For every loaded entry and cut, copies the track's current selection (or range) set id into the
// entry or cut.
void FepListStoreAllSelectionIds();
void FepListStoreAllRangeIds();

// Tells the script objects (through the change records FepDocumentUnloaded and FepDocumentRemoved,
// document/document_changes.h) and the note sets that refer to a Fep (cut -1) or FepCut that it is
// unloaded (whole false) or gone (whole true). Unloaded: the document's script object gets the "none" track,
// and for the whole Fep the note sets bound to the Fep or any of its cuts belong to no track (-2).
// Gone: the script object is invalidated and removed from the live Feplist object (or from its Fep's
// FepcutGroup) and the note sets bound to it are freed; for the whole Fep every cut goes the same way.
void FepListInvalidateReferences(int32_t index, int32_t cut, bool whole);
