// The view state a Fep or FepCut keeps in its FepList record for the document that is shown: its
// stored selection and selected range, its second zoom value, and its duration and tempo. The undo
// store saves and restores them around a step. Relies on storage/fep_list.h and
// storage/fep_list_selection.h. Main thread.
#pragma once

#include <cstdint>

// Stores the current Fep's (or its current FepCut's) selection and selected range into the track's
// note sets; flags bit 0 skips that. Nothing without a loaded current document.
// Interim: the view's start time is not stored in the record yet.
void FepStoreViewState(uint32_t flags);

// Records the view's time zoom (ViewZoomX) as the zoom the current Fep (or its current FepCut) is shown
// with. Nothing without a current entry.
void FepSetViewScale(float timeZoom);

// Stores the current track's duration (seconds) and tempo (beats per minute) in the record of the
// current Fep or FepCut. Nothing without a loaded current document.
void FepStoreDurationAndTempo();
