// Notices to the live script objects that hold note and bar indexes of a Fep: the document model
// calls these after it inserts, removes, swaps or renumbers notes or bars, so that a script's Note,
// Bar and range objects keep naming the same items. The document declares the notices and passes each
// to the handler the scripting layer installs at start-up (SetScriptIndexNoticeHooks); without one a
// notice does nothing. Main thread; the scripting layer's handlers take the interpreter lock and do
// nothing off the main thread.
#pragma once

#include <cstdint>

// Items (bars, and notes for the bar-index users) at or after position moved by count: count > 0
// inserted, count < 0 removed. The handler does nothing for count 0 or Fep id 0x7FFFFFFF.
void ScriptShiftNoteIndices(uint32_t fepId, uint32_t position, int32_t count);

// Bar indexes from .. from + count - 1 held by the Fep's live script objects moved to to .. to + count - 1
// (a run of bars traded places with the material it passed). The handler does nothing off the main
// thread or inside the script section's refresh.
void ScriptMoveBarIndices(uint32_t fepId, uint32_t from, uint32_t to, uint32_t count);

// Note indexes >= from held by the Fep's live script objects shifted by delta (a removal drops the
// indexes in [from + delta, from)). The handler does nothing while capturing or fepping or off the
// main thread.
void ScriptObjectsShiftNoteIndexes(uint32_t fepId, uint32_t from, int32_t delta);

// Note indexes held by the Fep's live script objects mapped through oldToNew (one entry per note
// of the track, count entries) after a reorder.
void ScriptObjectsRemapNoteIndexes(uint32_t fepId, const uint32_t* oldToNew, uint32_t count);

// Note indexes a and b swapped in the Fep's live script objects; only outside fepping and on the
// main thread.
void ScriptSwapNoteIndexes(uint32_t fepId, uint32_t a, uint32_t b);

// The scripting layer's handlers of the notices above, with the same arguments; a null member:
// that notice reaches nobody.
// Interim: no live script objects exist yet, so nothing installs handlers and every notice is dropped.
struct ScriptIndexNoticeHooks {
    void (*shiftNoteIndices)(uint32_t fepId, uint32_t position, int32_t count);
    void (*objectsShiftNoteIndexes)(uint32_t fepId, uint32_t from, int32_t delta);
    void (*objectsRemapNoteIndexes)(uint32_t fepId, const uint32_t* oldToNew, uint32_t count);
    void (*swapNoteIndexes)(uint32_t fepId, uint32_t a, uint32_t b);
    void (*moveBarIndices)(uint32_t fepId, uint32_t from, uint32_t to, uint32_t count);
};
// Installs the handlers (all null, the default: every notice is dropped) and returns the ones they
// replace. Start-up, main thread.
ScriptIndexNoticeHooks SetScriptIndexNoticeHooks(ScriptIndexNoticeHooks hooks);
