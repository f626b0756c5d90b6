// The search of the timbre store (see timbre_store_match.h).
#include "recognition/timbre_store_match.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "recognition/instrument_types.h"
#include "document/tracks/layer_operations.h"
#include "recognition/timbre_description.h"
#include "recognition/timbre_similarity.h"

namespace {

// Finds the stored description most like a query by walking the store once per confidence level,
// from the highest down. Cheap tests on group, level, type and pitch come first, and only what
// passes them reaches TimbreSimilarity. The best score and index and the per-type results are
// updated along the way. The tables are only read, while results go to the caller's arrays or to
// locals.
constexpr uint32_t kHighestLevel = 5;
// With a group left out, only descriptions this close (semitones) are compared.
constexpr float kExcludedGroupReach = 2.5f;

}  // namespace

float TimbreLevelWeight(uint32_t level) {
    switch (level) {
        case 1: return 0.6f;
        case 2: return 0.7f;
        case 3: return 0.8f;
        case 4: return 0.9f;
        default: return 1.0f;
    }
}

float TimbreStoreMatch(const TimbreDescription& query, int32_t* bestIndex, int32_t typeFilter, float* typeScores,
                       int32_t* typeGroups, uint8_t* typeLevels, bool preferLevel, const TimbreStore* store,
                       int32_t excludedGroup, bool includeAll) {
    const TimbreStore global = TimbreStoreOpen();
    if (store == nullptr) store = &global;
    uint8_t ownLevels[kBuiltInTypeSlots] = {};
    // Local levels starting at 0 stand in for a missing array, so the level rules below need no
    // null test. A caller's array is not cleared, because its earlier levels take part in the
    // search.
    if (typeLevels == nullptr) typeLevels = ownLevels;
    if (typeScores != nullptr) std::memset(typeScores, 0, sizeof(float) * kBuiltInTypeSlots);
    if (typeGroups != nullptr) std::memset(typeGroups, 0, sizeof(int32_t) * kBuiltInTypeSlots);
    float best = 0.0f;
    if (bestIndex != nullptr) *bestIndex = -1;
    const float querySum = TimbreDescriptionSum(query);

    for (uint32_t level = kHighestLevel; level >= 1; --level) {
        // Without preferLevel, a perfect similarity of 1 at this level is weighted down to the
        // level's weight, so a best that already equals it cannot be beaten. A best of 0.92 after
        // level 5 ends the search; 0.85 lets level 4 (0.9) run but, if unchanged, not level 3
        // (0.8).
        if (level < kHighestLevel && !(best < TimbreLevelWeight(level))) break;
        for (uint32_t i = 0; i < store->descriptionCount; ++i) {
            TimbreExpandedDescription expanded{};
            if (!TimbreStoreExpand(*store, i, &expanded)) continue;
            const TimbreGroup* group = store->groups[expanded.description->groupIndex];
            if (expanded.description->groupIndex == excludedGroup || expanded.level != level) continue;
            if (!includeAll && (group->mark & 1u) != 0) continue;
            const uint32_t type = expanded.typeId;
            const bool builtIn = type < kBuiltInTypeSlots;
            if (typeFilter >= 0 && type != static_cast<uint32_t>(typeFilter)) continue;
            // The range test comes first so that the cast to 16 bits cannot turn a large id into
            // another type's id.
            if (!includeAll && (type > 0xFFFFu || DLLayerMissing(static_cast<uint16_t>(type), -1))) continue;
            if (preferLevel && builtIn && typeLevels[type] > level) continue;

            const InstrumentType* record = builtIn ? InstrumentTypeTable[type] : nullptr;
            // Both ends of the note range are inclusive. Types outside the built-in table have no
            // record and so no range limit.
            if (record != nullptr && (query.note < record->lowNote || query.note > record->highNote)) continue;
            const float distance = static_cast<float>(std::abs(int32_t{query.note} - int32_t{expanded.note}));
            // Notes are whole numbers, so a distance of 2 passes and 3 does not.
            if (excludedGroup >= 0 && distance > kExcludedGroupReach) continue;
            // Beyond 4 semitones the weight, and with it the score, would be 0, so the costly
            // comparison is skipped.
            if (PitchDistanceWeight(distance) == 0.0f) continue;

            // TimbreSimilarity reads the pitch from the description's own note field, but a stored
            // one has its pitch in the group. It is set on a copy because other workers may be
            // reading the same record.
            TimbreDescription stored = *expanded.description;
            stored.note = expanded.note;
            float score = TimbreSimilarity(query, stored, querySum);
            if (record != nullptr && query.note > record->topNote) score *= 0.5f;

            const uint8_t recorded = builtIn ? typeLevels[type] : 0;
            bool wins = false;
            if (!preferLevel) {
                score *= TimbreLevelWeight(level);
                // The strict comparison against a start of 0 keeps scores of 0 or less from
                // winning, and on a tie the earlier index stays. A similarity of 0.95 at level 4
                // competes as 0.855.
                wins = score > best;
            } else {
                wins = level > recorded || (level == recorded && score > best);
            }
            if (wins) {
                best = score;
                if (bestIndex != nullptr) *bestIndex = static_cast<int32_t>(i);
                if (builtIn) typeLevels[type] = static_cast<uint8_t>(level);
            }
            // The arrays have a slot only for built-in types. Groups are recorded together with
            // scores, so typeGroups is filled only when typeScores is given; where a type's score
            // stayed 0, its group entry of 0 does not mean group 0.
            if (builtIn && typeScores != nullptr && score > typeScores[type]) {
                typeScores[type] = score;
                if (typeGroups != nullptr) typeGroups[type] = expanded.description->groupIndex;
            }
        }
    }
    return best;
}
