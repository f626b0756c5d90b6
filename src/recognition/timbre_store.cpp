// The timbre store's tables (see timbre_store.h). Main thread for every change.
#include "recognition/timbre_store.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "document/notes/note_data.h"

// Holds the global timbre examples as two fixed tables of pointers with their counts, and frees,
// counts and scores them. Descriptions refer to their group by index, so moving a group would
// break that link. Code that changes the store works on a view from TimbreStoreOpen, whose counts
// are copies, and must pass it to TimbreStoreSync before the global counts follow.
TimbreGroup* TimbreGroupTable[kTimbreGroupCapacity] = {};
uint32_t TimbreGroupTableCount = 0;
TimbreDescription* TimbreDescriptionTable[kTimbreDescriptionCapacity] = {};
uint32_t TimbreDescriptionCount = 0;

namespace {

// The global store's training undo buffer, made on the first push and kept for the process.
std::unique_ptr<TrainingUndoBuffer> GlobalUndoBuffer;

}  // namespace

// Clearing the pointer makes a second call harmless. The group record itself stays allocated and
// remains the caller's to free.
void TimbreGroupFreeNote(TimbreGroup* group) {
    if (group == nullptr || group->sourceNote == nullptr) return;
    DLNoteDataDestroy(group->sourceNote);
    delete group->sourceNote;
    group->sourceNote = nullptr;
}

void TimbreStoreFreeAll() {
    // Every slot is visited, not only those below the counts: a reader that stopped early may have
    // made a record it did not count.
    for (TimbreGroup*& group : TimbreGroupTable) {
        if (group == nullptr) continue;
        // Comes before the record is freed, since the note is reachable only through it. The note
        // is released with delete but the group with free, matching how each was allocated.
        TimbreGroupFreeNote(group);
        std::free(group);
        group = nullptr;
    }
    for (TimbreDescription*& description : TimbreDescriptionTable) {
        // Needs no null test, as free accepts null.
        std::free(description);
        description = nullptr;
    }
    TimbreGroupTableCount = 0;
    TimbreDescriptionCount = 0;
}

// The counts are taken by value, so a view goes stale when the global counts change later. The
// undo member is the address of the slot, so a buffer made through the view belongs to the global
// store.
TimbreStore TimbreStoreOpen() {
    return TimbreStore{TimbreGroupTable, TimbreGroupTableCount, kTimbreGroupCapacity,
                       TimbreDescriptionTable, TimbreDescriptionCount, kTimbreDescriptionCapacity,
                       &GlobalUndoBuffer};
}

void TimbreStoreSync(const TimbreStore& store) {
    // A temporary store has tables of its own; taking over its counts would make the global counts
    // disagree with the global tables.
    if (store.groups != TimbreGroupTable || store.descriptions != TimbreDescriptionTable) return;
    TimbreGroupTableCount = store.groupCount;
    TimbreDescriptionCount = store.descriptionCount;
}

void TimbreStoreClearMarks() {
    for (uint32_t i = 0; i < TimbreGroupTableCount; ++i) TimbreGroupTable[i]->mark = 0;
}

// Zero for note or level acts as a wildcard: (7, 0, 5) counts the level-5 groups of type 7 at any
// note.
uint32_t TimbreGroupCount(uint32_t typeId, uint8_t note, uint8_t level) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < TimbreGroupTableCount; ++i) {
        const TimbreGroup& group = *TimbreGroupTable[i];
        if (group.typeId != typeId || (note != 0 && group.note != note) || (level != 0 && group.level != level)) continue;
        ++count;
    }
    return count;
}

void TimbreStoreClearHitScores() {
    for (uint32_t i = 0; i < TimbreGroupTableCount; ++i) TimbreGroupTable[i]->hitScore = 0.0f;
}

void TimbreGroupAddHitScore(TimbreGroup* group, float score) {
    if (group == nullptr) return;
    std::atomic_ref<float> hit(group->hitScore);
    float seen = hit.load(std::memory_order_relaxed);
    // A failed exchange reloads seen with the current value, so no addition is lost: if seen is
    // 1.0, score 0.5 and another worker has meanwhile stored 1.2, the retry stores 1.7. Relaxed
    // order is enough because only the sum itself matters.
    while (!hit.compare_exchange_weak(seen, seen + score, std::memory_order_relaxed)) {
    }
}

// Leaves out untouched when it returns false. On success the result points into the store rather
// than copying the description, so it is valid only while that record lives.
bool TimbreStoreExpand(const TimbreStore& store, uint32_t index, TimbreExpandedDescription* out) {
    if (out == nullptr || index >= store.descriptionCount) return false;
    const TimbreDescription* description = store.descriptions[index];
    if (description == nullptr || description->groupIndex < 0 ||
        static_cast<uint32_t>(description->groupIndex) >= store.groupCount) {
        return false;
    }
    const TimbreGroup* group = store.groups[description->groupIndex];
    if (group == nullptr) return false;
    *out = TimbreExpandedDescription{description, group->note, group->typeId, group->level};
    return true;
}
