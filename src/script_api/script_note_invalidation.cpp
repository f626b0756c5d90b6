// Stale-marking of a note's script objects (see script_note_invalidation.h). Main thread.
#include "script_api/script_note_invalidation.h"

namespace {

uint32_t invalidations = 0;

}  // namespace

void ScriptInvalidateNoteObjects(uint32_t fepId, uint32_t noteIndex) {
    (void)fepId;
    (void)noteIndex;
    ++invalidations;
}

uint32_t ScriptNoteInvalidations() { return invalidations; }
