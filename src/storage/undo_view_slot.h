// The view state of an undo step: taken from the editing view into a ring slot when a step is stored,
// and given back to the view when the step is restored. Relies on the editor's view globals
// (editor/), the selection (document/selection/selection.h), the mode words (editor/editor_state_routines.h)
// and the entry or cut that owns the track (storage/undo_store.h). Main thread under the edit lock.
#pragma once

#include <cstdint>

struct FepUndoSlot;
struct UndoOwner;

// Fills the slot for a step of the track. When the track is the current one: the old selection array
// is freed and a copy of the selection's indexes made (none when memory fails), and the bars, ranges,
// flags, scrolls (after one step of the smooth scroll), zoom, frame count, audio length, modes and view
// value are taken. In every case the track's two stored-selection set ids and the owner's stored
// range are taken.
void UndoFillSlot(FepUndoSlot* slot, int32_t track, const UndoOwner& owner);

// Gives a restored track's view back from the slot. A slot of a step whose track was not current
// clears the selection, the selected bars, the selection's time range and the time-selection flags.
// Otherwise, unless keepView: while audio was not playing, the zoom and the scrolls (each limited by
// its maximum); then, playing or not, the selection (grown to count + 1024 when too small; left empty
// when that fails), bars, time range, the first, second and fourth time-selection flags, the slot
// track's frame count, the audio length, the playback and scale modes and the view value. In every
// case the track's stored-selection set ids and the owner's stored range.
void UndoApplySlot(const FepUndoSlot* slot, int32_t track, const UndoOwner& owner, bool keepView, bool wasPlaying);
