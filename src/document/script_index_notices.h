// Notices to the live script objects that hold note and bar indexes of a Fep: the document model
// calls these after it inserts, removes, swaps or renumbers notes or bars, so that a script's Note,
// Bar and range objects keep naming the same items. The document declares the notices and passes each
// to the installed handler (SetScriptIndexNoticeHooks): the program's composition root installs handlers
// that tell nobody, as no script object exists before the scripting module starts, and the scripting
// layer puts in its own when it starts. A notice while none is installed stops the program. Main thread;
// the scripting layer's handlers take the interpreter lock and do nothing off the main thread.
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

// The handlers of the notices above, with the same arguments.
struct ScriptIndexNoticeHooks {
    void (*barsShifted)(uint32_t fepId, uint32_t position, int32_t count);
    void (*notesShifted)(uint32_t fepId, uint32_t position, int32_t count);
    void (*notesReordered)(uint32_t fepId, const uint32_t* oldToNew, uint32_t count);
    void (*notesSwapped)(uint32_t fepId, uint32_t a, uint32_t b);
    void (*barsMoved)(uint32_t fepId, uint32_t from, uint32_t to, uint32_t count);
};
// Installs the handlers (all null, the default: every notice is dropped) and returns the ones they
// replace. Start-up, main thread.
ScriptIndexNoticeHooks SetScriptIndexNoticeHooks(ScriptIndexNoticeHooks hooks);
