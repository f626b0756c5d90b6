// Notices to the live script objects that hold note and bar indexes of a Fep: the document model
// calls these after it inserts, removes, swaps or renumbers notes or bars, so that a script's Note,
// Bar and range objects keep naming the same items. Main thread; the full versions take the
// interpreter lock and do nothing off the main thread.
#pragma once

#include <cstdint>

// Items (bars, and notes for the bar-index users) at or after position moved by count: count > 0
// inserted, count < 0 removed. Nothing for count 0 or Fep id 0x7FFFFFFF.
// Interim: no live script objects exist yet, so there is nothing to shift.
void ScriptShiftNoteIndices(uint32_t fepId, uint32_t position, int32_t count);

// Note indexes >= from held by the Fep's live script objects shifted by delta (a removal drops the
// indexes in [from + delta, from)). Nothing while capturing or fepping or off the main thread.
// Interim: no live script objects exist yet.
void ScriptObjectsShiftNoteIndexes(uint32_t fepId, uint32_t from, int32_t delta);

// Note indexes held by the Fep's live script objects mapped through oldToNew (one entry per note
// of the track, count entries) after a reorder.
// Interim: no live script objects exist yet.
void ScriptObjectsRemapNoteIndexes(uint32_t fepId, const uint32_t* oldToNew, uint32_t count);

// Note indexes a and b swapped in the Fep's live script objects; only outside fepping and on the
// main thread.
// Interim: no live script objects exist yet.
void ScriptSwapNoteIndexes(uint32_t fepId, uint32_t a, uint32_t b);
