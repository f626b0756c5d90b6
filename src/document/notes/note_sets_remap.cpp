// Renumbering the note sets of a Fep after an in-place restore (see note_sets_remap.h). Relies on the
// compaction mark of note sets being the same value as a gone note. Main thread.
#include "document/notes/note_sets_remap.h"

#include "document/feps/fep_list_queries.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/note_set.h"

static_assert(kNoteIndexGone == kNoteSetCompactMark, "gone notes are dropped through the compaction mark");

void NoteSetsRemapIndices(const uint32_t* oldToNew, uint32_t count, uint32_t fepId) {
    if (oldToNew == nullptr) return;
    const int32_t track = TrackOfLoadedFep(fepId);
    if (track < 0) return;
    for (NoteSet* set = NoteSelectionSet; set != nullptr; set = set->next) {
        if (NoteSetApplyIndexMap(set, static_cast<uint32_t>(track), oldToNew, count) != track) continue;
        NoteSetCompact(set);
    }
}
