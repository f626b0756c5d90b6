// Notices to the live script objects that hold note and bar indexes of a Fep: the document model
// calls these after it inserts, removes, swaps or renumbers notes or bars, so that a script's Note,
// Bar and range objects keep naming the same items. Each notice is a change record
// (document/document_changes.h: BarIndexesShifted, BarIndexesMoved, NoteIndexesShifted,
// NoteIndexesReordered, NoteIndexesSwapped) that the scripting layer answers once it has started; off the
// main thread a notice is dropped, as the script objects live there.
#pragma once

#include <cstdint>

// Bars at or after position moved by count: count > 0 inserted, count < 0 removed (bars
// position .. position - count - 1). The handler does nothing for count 0 or Fep id 0x7FFFFFFF.
void ScriptShiftBarIndices(uint32_t fepId, uint32_t position, int32_t count);

// Bar indexes from .. from + count - 1 held by the Fep's live script objects moved to to .. to + count - 1
// (a run of bars traded places with the material it passed). The handler does nothing off the main
// thread or while capturing or fepping.
void ScriptFepBarsMoved(uint32_t fepId, uint32_t from, uint32_t to, uint32_t count);

// Notes of the Fep's track inserted (count > 0, at position) or removed (count < 0: the notes
// position .. position - count - 1). The handler does nothing while capturing or fepping or off the
// main thread.
void ScriptFepNotesShifted(uint32_t fepId, uint32_t position, int32_t count);

// Note indexes held by the Fep's live script objects mapped through oldToNew (one entry per note
// of the track, count entries) after a reorder.
void ScriptFepNotesReordered(uint32_t fepId, const uint32_t* oldToNew, uint32_t count);

// Note indexes a and b swapped in the Fep's live script objects; only outside fepping and on the
// main thread.
void ScriptFepNotesSwapped(uint32_t fepId, uint32_t a, uint32_t b);
