// The layer-candidate list of a note body (see layer_candidates.h).
#include "recognition/layer_candidates.h"

#include <cstring>

namespace {

// Length of the scores and levels arrays, so the candidate ids written here run from 0 to 127.
constexpr uint32_t kTypeSlots = 128;

}  // namespace

float CandidateScore(const NoteLayerEntry& entry) {
    float score = 0.0f;
    // The bits are copied, not converted, so the f32 comes back exactly as SetCandidate stored it.
    std::memcpy(&score, &entry.score, sizeof(score));
    return score;
}

uint8_t CandidateLevel(const NoteLayerEntry& entry) { return static_cast<uint8_t>(entry.value & 0xFFu); }

void SetCandidate(NoteLayerEntry& entry, uint16_t layerId, uint8_t level, float score) {
    entry.layerId = layerId;
    entry.value = level;
    std::memcpy(&entry.score, &score, sizeof(score));
}

void EmptyLayerCandidates(NoteLayerEntry* list) {
    SetCandidate(list[0], 0, 0, 0.0f);
    for (uint32_t i = 1; i < kNoteLayerEntryCount; ++i) SetCandidate(list[i], kEmptyCandidate, 0, 0.0f);
}

void FillLayerCandidates(NoteLayerEntry* list, float* scores, float* levels) {
    EmptyLayerCandidates(list);
    for (uint32_t entry = 0; entry < kNoteLayerEntryCount; ++entry) {
        uint32_t best = 0;
        for (uint32_t t = 1; t < kTypeSlots; ++t) {
            // The strict comparison keeps the lowest id when scores are equal.
            if (scores[t] > scores[best]) best = t;
        }
        // Written as a negation so that a NaN score stops the loop too. Entries not reached keep
        // their empty values from the call above.
        if (!(scores[best] >= kCandidateMinimumScore)) break;
        // A level of 3.6 becomes 4.1 and is stored as 4.
        const float level = levels[best] + 0.5f;
        SetCandidate(list[entry], static_cast<uint16_t>(best), level > 0.0f ? static_cast<uint8_t>(level) : 0,
                     scores[best]);
        // Zero lies below the minimum score, so this type cannot be picked again.
        scores[best] = 0.0f;
        levels[best] = 0.0f;
    }
}
