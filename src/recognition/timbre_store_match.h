// The search of the timbre store: a query description is compared with every stored description of
// the instrument types in play, most confident examples first, and the best score, the best
// description and each type's best score and group come back. Relies on recognition/timbre_store.h,
// recognition/instrument_types.h (note ranges) and document/tracks/layer_operations.h (layers of the
// current track). Reads the store; recognition workers call it at once (see timbre_store.h).
#pragma once

#include <cstdint>

#include "recognition/timbre_store.h"

// The weight of a confidence level: 1 -> 0.6, 2 -> 0.7, 3 -> 0.8, 4 -> 0.9, 5 and any other -> 1.0.
float TimbreLevelWeight(uint32_t level);

// Searches the store (the global one when store is null) for the query and returns the best score, 0
// when nothing matched. Levels 5 down to 1 are searched; a lower level only while the best so far is
// below its weight. typeFilter >= 0 compares only that type. Unless includeAll, types without a layer
// in the current track and groups marked (bit 0) are left out. excludedGroup >= 0 leaves that group
// out and compares only descriptions within 2.5 semitones. preferLevel makes a higher level win over a
// better score. Outputs (each optional, 128 entries): typeScores and typeGroups are cleared and then
// hold each type's best score and its group; typeLevels (in/out) hold the level a type last won at.
float TimbreStoreMatch(const TimbreDescription& query, int32_t* bestIndex, int32_t typeFilter, float* typeScores,
                       int32_t* typeGroups, uint8_t* typeLevels, bool preferLevel, const TimbreStore* store,
                       int32_t excludedGroup, bool includeAll);
