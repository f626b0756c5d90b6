// The candidate list of one note body (see timbre_match_note.h).
#include "recognition/timbre_match_note.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_candidates.h"
#include "recognition/note_features.h"
#include "recognition/timbre_description.h"
#include "recognition/timbre_similarity.h"
#include "recognition/timbre_store_match.h"

namespace {

// Finds which instrument types a note body resembles and writes them into its layer entries. The
// body is cut into successive windows, each description is matched against the timbre store, and
// scores and levels are summed per type. The means are then scaled down by how far the note's
// features leave each type's bounds, related types are merged, and the ranked list gets a last
// adjustment for voices. The order matters: penalties come before merging, and the voice rule
// needs the finished list. Matching also credits hit scores to store groups, so a run changes more
// than the body.
constexpr uint32_t kTypeSlots = 128;
constexpr uint8_t kPercussionLevel = 5;
// Seconds of one description window.
constexpr float kWindowSeconds = 0.025f;
// Type ids the merges and the voice preference name.
constexpr uint32_t kPiano = 3;
constexpr uint32_t kGuitar = 4;
constexpr uint32_t kElectricGuitar = 5;
constexpr uint32_t kDistortedGuitar = 6;
constexpr uint32_t kBass = 7;
constexpr uint32_t kDoubleBass = 8;
constexpr float kPianoBoost = 1.75f;
constexpr float kVoiceMargin = 0.1f;

// The features the penalties compare with a type's bounds.
struct NoteFeatures {
    float attack;        // A
    float vibrato;       // V
    float spread;        // S
    float variability;   // T
    float duration;      // D, seconds
    float inharmonicity; // B
    float firstPitch;    // Hz at the body's first frame
};

// Matches the segments of width `window`; returns the number of segments and fills the sums.
uint32_t MatchSegments(const DLNoteData* body, int32_t window, float low, float high, int32_t excludedGroup,
                       float* scoreSums, float* levelSums, float* similaritySum) {
    uint32_t segments = 0;
    TimbreDescription previous{};
    for (int32_t f = body->firstFrame; f <= body->endFrame - window;) {
        TimbreDescription description{};
        int32_t start = f;
        if (!BuildTimbreDescription(low, high, &description, body, &start, window)) {
            // The start comes back as the frame that failed, so the next window begins just after
            // it; taking the maximum with f guarantees that the loop advances.
            f = std::max(f, start) + 1;
            continue;
        }
        f += window;
        if (segments > 0) *similaritySum += TimbreSimilarity(description, previous, TimbreDescriptionSum(description));
        previous = description;
        ++segments;

        // Scores and groups are not initialised here: the loop below reads every score slot, so it
        // relies on the match call to fill them all.
        float scores[kTypeSlots];
        int32_t groups[kTypeSlots];
        uint8_t levels[kTypeSlots] = {};
        TimbreStoreMatch(description, nullptr, -1, scores, groups, levels, false, nullptr, excludedGroup,
                         excludedGroup >= 0);
        uint32_t best = 0;
        for (uint32_t t = 0; t < kTypeSlots; ++t) {
            scoreSums[t] += scores[t];
            levelSums[t] += levels[t];
            // The strict comparison leaves a tie with the lower type id.
            if (scores[t] > scores[best]) best = t;
        }
        if (scores[best] > 0.0f && groups[best] >= 0 && static_cast<uint32_t>(groups[best]) < TimbreGroupTableCount) {
            // The winning group is credited with this window's raw score, before the penalties and
            // merges that shape the note's own list.
            TimbreGroupAddHitScore(TimbreGroupTable[groups[best]], scores[best]);
        }
    }
    return segments;
}

// The nine penalties of the note's features against the type's bounds, multiplied together.
float PenaltyFactor(const InstrumentType& type, const NoteFeatures& n) {
    // Each penalty has its own ceiling, so several can combine but none alone removes a type: two
    // at 0.4 leave 0.6 * 0.6 = 0.36.
    float factor = 1.0f;
    const uint32_t flags = type.flags;
    if ((flags & kTypeSpreadBeyondVibrato) != 0) {
        // Spread is excused up to 0.3 plus twice the vibrato depth: spread 0.7 with vibrato 0.1
        // leaves 0.4 - 0.2 = 0.2 and a factor of 0.8.
        factor *= 1.0f - std::min(0.4f, std::max(0.0f, std::max(0.0f, n.spread - 0.3f) - 2.0f * n.vibrato));
    }
    // An excess of 0.6 costs 0.2, and the ceiling of 0.4 is reached at 1.2.
    if (n.attack > type.maxAttackRatio) factor *= 1.0f - std::min(0.4f, (n.attack - type.maxAttackRatio) / 3.0f);
    if (n.vibrato > type.maxVibrato) factor *= 1.0f - std::min(0.5f, (n.vibrato - type.maxVibrato) / 0.2f);
    // Notes of 0.2 s or less are exempt from the missing-vibrato penalty.
    if (n.vibrato < 0.1f && n.duration > 0.2f && (flags & kTypeNeedsVibrato) != 0) factor *= 1.0f - (0.1f - n.vibrato);
    if (n.spread > type.maxPitchSpread) {
        factor *= 1.0f - std::min(0.1f, (n.spread - type.maxPitchSpread) * 0.25f);
    } else if ((flags & kTypeNeedsPitchMotion) != 0) {
        // Applies only when the spread is within its upper bound, so a note is charged for too
        // much or too little motion, not both: a spread of 0.1 costs 0.3.
        factor *= 1.0f - std::min(0.4f, std::max(0.0f, 0.4f - n.spread));
    }
    if (n.variability > type.maxTimbreVariability) {
        factor *= 1.0f - std::min(0.15f, (n.variability - type.maxTimbreVariability) * 0.5f);
    } else if ((flags & kTypeNeedsPitchMotion) != 0) {
        // The same either-or for variability: 0.02 falls 0.03 short of 0.05 and costs 0.12.
        factor *= 1.0f - std::min(0.2f, std::max(0.0f, 0.05f - n.variability) * 4.0f);
    }
    if (n.duration < type.minDuration) factor *= 1.0f - std::min(0.4f, type.minDuration - n.duration);
    // The duration test also guards the division for a body without frames.
    if (n.duration > 0.0f && n.spread / n.duration > type.maxSpreadRate) {
        factor *= 1.0f - std::min(0.4f, (n.spread / n.duration - type.maxSpreadRate) / 1.5f);
    }
    if (n.inharmonicity > 0.0f && (flags & kTypeInharmonicityExempt) == 0) {
        // No inharmonicity is expected below 90 Hz: any then takes the full penalty.
        const float expected = ExpectedInharmonicity(n.firstPitch);
        // The ceiling is reached at 1/80 of the expected value; a ratio of 0.005 costs 0.08.
        factor *= 1.0f - (expected > 0.0f ? std::min(0.2f, 16.0f * n.inharmonicity / expected) : 0.2f);
    }
    return factor;
}

bool HasFlag(uint16_t id, uint32_t flag) {
    // The range test must come first, since ids such as 65535 lie outside the table.
    return id < kTypeSlots && InstrumentTypeTable[id] != nullptr && (InstrumentTypeTable[id]->flags & flag) != 0;
}

bool IsVoiceType(uint16_t id) { return id == 1 || id == 2; }

// A voice close behind a voice-like instrument wins; a voice with a voice-like runner-up loses 0.1.
void PreferVoices(NoteLayerEntry* list) {
    const uint16_t top = list[0].layerId;
    if (top < 1 || top >= kTypeSlots) return;
    if (HasFlag(top, kTypeVoiceConfusable)) {
        for (uint32_t k = 1; k < kNoteLayerEntryCount; ++k) {
            if (!IsVoiceType(list[k].layerId)) continue;
            // With the top at 0.60, a voice at 0.55 lies within the margin, is raised to 0.65 and
            // takes first place. Only these two entries trade places, and only the first voice in
            // the list is considered.
            if (CandidateScore(list[k]) > CandidateScore(list[0]) - kVoiceMargin) {
                SetCandidate(list[k], list[k].layerId, CandidateLevel(list[k]), CandidateScore(list[k]) + kVoiceMargin);
                std::swap(list[0], list[k]);
            }
            return;
        }
    } else if (IsVoiceType(top) && HasFlag(list[1].layerId, kTypeVoiceConfusable)) {
        // The voice keeps the lowered score even if it stays first: 0.50 becomes 0.40, which a
        // runner-up at 0.45 overtakes and one at 0.35 does not.
        const float lowered = CandidateScore(list[0]) - kVoiceMargin;
        SetCandidate(list[0], list[0].layerId, CandidateLevel(list[0]), lowered);
        if (CandidateScore(list[1]) > lowered) std::swap(list[0], list[1]);
    }
}

}  // namespace

void TimbreMatchNote(DLNoteData* body, int32_t excludedGroup) {
    if (body == nullptr) return;
    NoteLayerEntry* list = body->layerBlock;
    if (NoteDataIsPercussion(body)) {
        SetCandidate(list[0], list[0].layerId, kPercussionLevel, 1.0f);
        for (uint32_t i = 1; i < kNoteLayerEntryCount; ++i) SetCandidate(list[i], kEmptyCandidate, 0, 0.0f);
        return;
    }
    // Must precede the matching, because BuildTimbreDescription copies this entry's layer id into
    // each query; an id left from an earlier run would otherwise go into the search.
    list[0].layerId = 0;
    const DLTrack* track = DLTrackRecord(-1);
    const float step = track != nullptr && track->timeStep > 0.0 ? static_cast<float>(track->timeStep) : body->timeStep;
    int32_t window = std::max(2, NoteFramesOf(body, kWindowSeconds));
    float low = 0.0f;
    float high = 0.0f;
    NoteEnergyBand(body, &low, &high);

    float scores[kTypeSlots] = {};
    float levels[kTypeSlots] = {};
    float similaritySum = 0.0f;
    uint32_t segments = MatchSegments(body, window, low, high, excludedGroup, scores, levels, &similaritySum);
    if (segments == 0) {
        // One-frame windows are the fallback when no longer window could be described; the sums
        // are still zero at this point, so they need no reset.
        window = 1;
        segments = MatchSegments(body, window, low, high, excludedGroup, scores, levels, &similaritySum);
    }
    if (segments == 0) return;
    for (uint32_t t = 0; t < kTypeSlots; ++t) {
        scores[t] /= static_cast<float>(segments);
        levels[t] /= static_cast<float>(segments);
    }

    NoteFeatures features{};
    features.attack = NoteAttackRatio(body);
    features.vibrato = NoteVibratoDepth(body);
    features.spread = NotePitchSpread(body);
    // Similarities exist only between consecutive segments, hence the divisor segments - 1 and the
    // value 0 for a single segment.
    features.variability = segments >= 2 ? 1.0f - similaritySum / static_cast<float>(segments - 1) : 0.0f;
    features.duration = static_cast<float>(body->endFrame - body->firstFrame) * step;
    features.inharmonicity = body->inharmonicity;
    features.firstPitch = NotePitchAtFrame(body, body->firstFrame);
    for (uint32_t t = 0; t < kTypeSlots; ++t) {
        const InstrumentType* type = InstrumentTypeTable[t];
        // Unpitched types keep their mean score without penalties.
        if (scores[t] == 0.0f || type == nullptr || (type->flags & kTypeUnpitched) != 0) continue;
        scores[t] *= PenaltyFactor(*type, features);
    }

    // Merging after the penalties means each member was judged by its own bounds. Scores of 0.3,
    // 0.2 and 0.1 become 0.6 for kGuitar, and clearing the others keeps them from being counted
    // twice. The levels are not merged.
    scores[kGuitar] += scores[kElectricGuitar] + scores[kDistortedGuitar];
    scores[kElectricGuitar] = scores[kDistortedGuitar] = 0.0f;
    scores[kBass] += scores[kDoubleBass];
    scores[kDoubleBass] = 0.0f;
    // The boost has to come before the list is filled to affect the ranking: 0.4 becomes 0.7.
    scores[kPiano] *= kPianoBoost;
    FillLayerCandidates(list, scores, levels);
    PreferVoices(list);
}
