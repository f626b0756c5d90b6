// The run's note ids (see run_note_ids.h).
#include "engine/fepping/run_note_ids.h"

#include <algorithm>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/group_ids.h"

namespace {

struct BlockNotes {
    uint32_t slot;   // the block's place in the run
    uint32_t added;  // notes its store appended
};

// The run's stores in the order they came. Guarded by SliceStoreMutex.
std::vector<BlockNotes> stores;

// Deals the bodies' own ids out again in the run's block order: the same ids, so none meets another
// body's.
void OrderBodyIds(DLNoteList* list, uint32_t first) {
    uint32_t made = 0;
    for (const BlockNotes& store : stores) made += store.added;
    if (list->count < first || list->count - first != made) return;
    std::vector<uint32_t> ids;
    ids.reserve(made);
    for (uint32_t i = first; i < list->count; ++i) {
        const DLNoteData* body = list->notes[i].part.body;
        if (body == nullptr) return;
        ids.push_back(body->id);
    }
    std::sort(ids.begin(), ids.end());
    // Each store's notes lie together in the list, in the order the stores came.
    std::vector<uint32_t> at(stores.size());
    for (size_t s = 1; s < stores.size(); ++s) at[s] = at[s - 1] + stores[s - 1].added;
    std::vector<uint32_t> order(stores.size());
    for (uint32_t s = 0; s < order.size(); ++s) order[s] = s;
    std::stable_sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) { return stores[a].slot < stores[b].slot; });
    size_t next = 0;
    for (const uint32_t s : order) {
        for (uint32_t j = 0; j < stores[s].added; ++j) list->notes[first + at[s] + j].part.body->id = ids[next++];
    }
}

}  // namespace

void DLStartRunNoteIds() { stores.clear(); }

void DLRecordBlockNotes(const DLBlockState* state, uint32_t added) {
    if (state->groupIdBase == 0 || added == 0) return;
    stores.push_back({state->groupIdSlot, added});
}

void DLNumberRunNoteIds(DLNoteList* list, uint32_t first) {
    if (list != nullptr) {
        for (uint32_t i = first; i < list->count; ++i) {
            DLNoteData* body = list->notes[i].part.body;
            if (body != nullptr) body->linkId = DLRunGroupId(body->linkId);
        }
        OrderBodyIds(list, first);
    }
    DLEndRunGroupIds();
    stores.clear();
}
