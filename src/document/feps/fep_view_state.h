// The view state a Fep or FepCut keeps in its FepList record for its document: the view start, the
// time zoom, the stored selection and selected range, and its duration and tempo; the track a
// document has and the stored duration of a document named by id. The undo store saves and restores
// them around a step. Relies on storage/fep_list.h, document/feps/fep_list_selection.h and the editing view's
// values through document/feps/fep_view_hooks.h. Main thread.
#pragma once

#include <cstdint>

// A document is named by a FepList index (-1 = the current entry) and a cut number (0 = the Fep
// itself, k = FepCut k - 1, -1 = the entry's current cut number).

// Stores the view of the current Fep (or its current FepCut) under EditMutex: unless keepSelection,
// its selection and selected range go into the track's note sets; the view start becomes the view's
// scroll offset / (time zoom x 32). Nothing without a current entry or when its current cut is missing.
void FepStoreViewState(uint32_t keepSelection);

// The track of the Fep (cut number 0) or of the FepCut; -1 for a bad index or a cut number above the
// entry's cut count.
int32_t FepTrackOf(int32_t fep, int32_t cutNumber);

// The stored view start (seconds) and time zoom; -1.0 for a bad index or cut number.
float FepViewStart(int32_t fep, int32_t cutNumber);
float FepViewScale(int32_t fep, int32_t cutNumber);

// Store the view start (seconds) or the time zoom (0 stores 4.0) of the document; nothing for a bad
// index or a cut number above the cut count.
void FepSetViewStart(int32_t fep, int32_t cutNumber, float seconds);
void FepSetViewScale(int32_t fep, int32_t cutNumber, float zoom);

// Stores a horizontal scroll offset in pixels, as seconds (offset / (time zoom x 32)), as the view
// start of the current document.
void SetTimeZoom(float pixelOffset);

// The scroll offset in pixels of a time: seconds x time zoom x 32.
float TimeToScrollPixels(float seconds);

// The stored duration of the Fep or FepCut with the id; 0.0 when none has it. *loaded (may be null)
// receives 1 when the entry's track is loaded.
float FepGetDuration(uint32_t fepId, uint8_t* loaded);

// Stores the current track's duration (seconds) and tempo (beats per minute) in the record of the
// current Fep or FepCut. Nothing without a loaded current document.
void FepStoreDurationAndTempo();
