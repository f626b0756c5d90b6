// Moving a FepList entry (see fep_list_move.h). Main thread, under FepListMutex.
#include "document/feps/fep_list_move.h"

#include <cassert>
#include <cstring>

#include "document/feps/fep_list_table.h"
#include "document/feps/fep_reveal_mark.h"
#include "document/feps/previous_fep.h"
#include "document/feps/fep_list_mutexes.h"

int32_t LoopAreaFep = -1;

namespace {

// Where an index that named an entry points after the entry at from moved to to.
int32_t FollowMove(int32_t index, int32_t from, int32_t to) {
    // Moving 1 to 3 turns index 1 into 3, 2 into 1 and 3 into 2, while 0 and 4 stay. An index of
    // -1 matches no case and remains -1.
    if (index == from) return to;
    if (from < to && index > from && index <= to) return index - 1;
    if (to < from && index >= to && index < from) return index + 1;
    return index;
}

}  // namespace

void FepListMoveFep(int32_t /*ignored*/, int32_t to, int32_t from, int32_t reveal) {
    MutexGuard guard(&FepListMutex);
    from = FepListResolveIndex(from);
    if (from < 0) return;
    assert(FepListIsValid());
    const int32_t last = static_cast<int32_t>(FepListCount) - 1;
    // With 5 entries, a target of 9 becomes 4 and one of -2 becomes 0.
    to = to < 0 ? 0 : (to > last ? last : to);
    if (to == from) return;
    FepListEntry moved;
    // The cut array and undo pointers travel with the raw bytes, so nothing is allocated or freed
    // and each ends up in one record again.
    std::memcpy(static_cast<void*>(&moved), &FepListEntries[from], sizeof moved);
    if (from < to) {
        // Source and target overlap, hence memmove. Moving 1 to 3 shifts the two records 2 and 3
        // down to 1 and 2.
        std::memmove(static_cast<void*>(&FepListEntries[from]), &FepListEntries[from + 1],
                     sizeof(FepListEntry) * static_cast<size_t>(to - from));
    } else {
        std::memmove(static_cast<void*>(&FepListEntries[to + 1]), &FepListEntries[to],
                     sizeof(FepListEntry) * static_cast<size_t>(from - to));
    }
    std::memcpy(static_cast<void*>(&FepListEntries[to]), &moved, sizeof moved);
    // Still under the mutex, so another holder never sees moved entries with old indexes.
    CurrentFep = FollowMove(CurrentFep, from, to);
    PreviousFep = FollowMove(PreviousFep, from, to);
    LoopAreaFep = FollowMove(LoopAreaFep, from, to);
    assert(FepListIsValid());
    if (reveal != 0) FepMarkModified(to, 0);
}
