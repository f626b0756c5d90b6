// The settling stages of instrument recognition (see instrument_recognition.h): the piano/guitar
// majority of each bar, the merge of sibling types, the votes of neighbouring notes and the ambiguity
// stage, and the removal of layers without notes. Calling thread only, after the workers ended.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/pan_compatibility.h"
#include "document/tracks/track_table.h"
#include "recognition/instrument_recognition.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_candidates.h"
#include "recognition/layer_changes.h"
#include "recognition/recognition_hooks.h"

namespace {

// Settles the ranked layer candidates of the notes in the current track's first note list. Entry 0
// of a body's layerBlock is the note's layer and the later entries are its alternatives; the
// stages pass results on through these blocks. Each stage fetches the track afresh and does
// nothing when there is none. The walk over bars and the loops that break on placementStart need
// the list in order of start time. The two neighbour stages write to a side copy first, so the
// order in which notes are visited does not sway the outcome.
constexpr uint32_t kTypeSlots = 128;
constexpr uint16_t kPiano = 3;
constexpr uint16_t kGuitar = 4;
constexpr uint16_t kElectricGuitar = 5;
constexpr uint16_t kDistortedGuitar = 6;
constexpr uint32_t kDenseMode = 65285;
// A note starting this little before a bar line belongs to the bar after it: with a line at 2.0, a
// start of 1.9995 is not below 1.999 and goes to the next bar.
constexpr float kBarEdge = 0.001f;
// A note is confident when its best score reaches this and leads the runner-up by more than the margin.
constexpr float kConfidentScore = 0.9f;
constexpr float kAmbiguityMargin = 0.15f;
constexpr int32_t kPitchReach = 8;

using CandidateList = NoteLayerEntry[kNoteLayerEntryCount];

DLNoteList* CurrentList() {
    DLTrack* track = DLTrackRecord(-1);
    return track != nullptr ? &track->noteLists[0] : nullptr;
}

// Leaves out 0 and 65535. An assigned id can still exceed 127, so code that indexes an array of
// kTypeSlots needs its own range check.
bool Assigned(uint16_t id) { return id >= 1 && id <= 65534; }

// A note taking part in the settling stages: a pitched body whose layer is assigned.
DLNoteData* ScoredPitchedBody(const DLNote& note) {
    DLNoteData* body = note.part.body;
    if (body == nullptr || NoteDataIsPercussion(body) || !Assigned(body->layerBlock[0].layerId)) return nullptr;
    return body;
}

float Duration(const DLNote& note) { return note.placementEnd - note.placementStart; }
// Rounds to the nearest whole pitch, halves upwards: 60.4 gives 60 and 60.5 gives 61.
int32_t MidiPitch(const DLNote& note) { return static_cast<int32_t>(note.part.pitch + 0.5f); }

// Adds the scores of the entries with ids 1..127 of the body to sums.
void AddEntryScores(const DLNoteData* body, float* sums) {
    for (const NoteLayerEntry& entry : body->layerBlock) {
        if (entry.layerId >= 1 && entry.layerId < kTypeSlots) sums[entry.layerId] += CandidateScore(entry);
    }
}

// Entries keep their place and level. Several may end up with the same id: 4, 5, 3 retyped to
// piano becomes 3, 3, 3.
void RetypeEntries(DLNoteData* body, std::initializer_list<uint16_t> from, uint16_t to) {
    for (NoteLayerEntry& entry : body->layerBlock) {
        if (std::find(from.begin(), from.end(), entry.layerId) != from.end()) {
            SetCandidate(entry, to, CandidateLevel(entry), 0.0f);
        }
    }
}

bool TrackHasLayer(uint16_t id) {
    const DLTrack* track = DLTrackRecord(-1);
    const DLTrackTables* tables = track != nullptr ? DLTrackTablesOf(const_cast<DLTrack*>(track)) : nullptr;
    if (tables == nullptr) return false;
    for (uint32_t i = 0; i < track->layerCount; ++i) {
        if (tables->layers[i].id == id) return true;
    }
    return false;
}

}  // namespace

// Lets each bar choose between piano and guitar by the summed candidate scores of its pitched
// notes, then retypes the losing side in that bar's notes. Notes after the last bar line are left
// as they are.
void PianoGuitarPerBar() {
    DLTrack* track = DLTrackRecord(-1);
    DLTrackTables* tables = track != nullptr && track->barCount > 0 ? DLTrackTablesOf(track) : nullptr;
    if (tables == nullptr) return;
    DLNoteList& list = track->noteLists[0];
    const bool dense = RecognitionAnalysisMode() == kDenseMode;
    uint32_t next = 0;
    for (uint32_t bar = 0; bar < track->barCount && bar < kMaxBarLines; ++bar) {
        // The bar's notes are first up to but not including next; next carries over, so the list
        // is walked once for all bars.
        const uint32_t first = next;
        while (next < list.count && list.notes[next].placementStart < tables->barLineTimes[bar] - kBarEdge) ++next;
        float sums[kTypeSlots] = {};
        for (uint32_t i = first; i < next; ++i) {
            if (const DLNoteData* body = ScoredPitchedBody(list.notes[i])) AddEntryScores(body, sums);
        }
        const float piano = sums[kPiano];
        // Piano competes with the strongest guitar type, not with their total: piano 2.0 wins over
        // 1.5, 1.2 and 0. A tie goes to guitar.
        const float guitar = std::max({sums[kGuitar], sums[kElectricGuitar], sums[kDistortedGuitar]});
        for (uint32_t i = first; i < next; ++i) {
            DLNoteData* body = list.notes[i].part.body;
            if (body == nullptr) continue;
            const uint16_t id = body->layerBlock[0].layerId;
            // Percussion without a layer takes the bar's winner in the dense mode, but only when
            // that side scored above 0; in a bar without any such score it stays without a layer.
            if (dense && NoteDataIsPercussion(body) && (id == 0 || id == kEmptyCandidate)) {
                if (piano > guitar && piano > 0.0f) body->layerBlock[0].layerId = kPiano;
                else if (guitar > 0.0f) body->layerBlock[0].layerId = kGuitar;
                continue;
            }
            // Percussion that already has a layer is retyped below as well, though it added
            // nothing to the sums.
            if (!Assigned(id)) continue;
            // A piano win turns all three guitar types into piano. A guitar win changes only piano
            // entries, so electric and distorted guitar keep their own ids.
            if (piano > guitar) RetypeEntries(body, {kGuitar, kElectricGuitar, kDistortedGuitar}, kPiano);
            else RetypeEntries(body, {kPiano}, kGuitar);
        }
    }
}

// Decides between two sibling types by their score sums over the whole track, so that the weaker
// one gives way in every note, and leaves one entry of the pair in each list.
void MergeSiblingTypes() {
    DLNoteList* list = CurrentList();
    if (list == nullptr) return;
    // Summed before any entry changes and then left alone, so each note is judged by the same
    // totals.
    float sums[kTypeSlots] = {};
    for (uint32_t i = 0; i < list->count; ++i) {
        if (const DLNoteData* body = ScoredPitchedBody(list->notes[i])) AddEntryScores(body, sums);
    }
    for (uint32_t i = 0; i < list->count; ++i) {
        DLNoteData* body = ScoredPitchedBody(list->notes[i]);
        if (body == nullptr) continue;
        NoteLayerEntry* entries = body->layerBlock;
        for (uint32_t k = 0; k < kNoteLayerEntryCount; ++k) {
            const uint16_t id = entries[k].layerId;
            const uint16_t sibling = id < kTypeSlots ? SiblingInstrumentType(id) : 0;
            if (sibling == 0) continue;
            // With sums of 4.0 for this id and 6.5 for its sibling the entry takes the sibling's
            // id; on a tie it keeps its own. Only the id is written, the rest of the entry stays.
            if (sums[id] < sums[sibling]) entries[k].layerId = sibling;
            // Keep one entry of the pair: the first later entry holding either member goes.
            for (uint32_t later = k + 1; later < kNoteLayerEntryCount; ++later) {
                // Compares with both ids because entry k may just have changed from one to the
                // other.
                if (entries[later].layerId != id && entries[later].layerId != sibling) continue;
                // Closing the hole keeps the remaining entries in rank order. For the last entry
                // the length is 0 and nothing moves; the freed last slot is then emptied.
                std::memmove(&entries[later], &entries[later + 1], (kNoteLayerEntryCount - later - 1) * sizeof(NoteLayerEntry));
                SetCandidate(entries[kNoteLayerEntryCount - 1], kEmptyCandidate, 0, 0.0f);
                break;
            }
        }
    }
}

// Raises a doubtful note's close candidates by the votes of notes near it in time, pitch and pan,
// then ranks them again. The second sweep votes with the results of the first.
void ResolveWithNeighbours() {
    DLNoteList* list = CurrentList();
    if (list == nullptr) return;
    const uint32_t count = list->count;
    std::vector<uint8_t> qualifies(count, 0);
    std::vector<int32_t> pans(count, 0);
    std::vector<NoteLayerEntry> side(static_cast<size_t>(count) * kNoteLayerEntryCount);
    for (uint32_t sweep = 0; sweep < 2; ++sweep) {
        for (uint32_t i = 0; i < count; ++i) {
            const DLNoteData* body = ScoredPitchedBody(list->notes[i]);
            qualifies[i] = body != nullptr;
            if (body == nullptr) continue;
            // Notes that are skipped below keep this copy, so the write-back at the end of the
            // sweep leaves them unchanged.
            std::memcpy(&side[i * kNoteLayerEntryCount], body->layerBlock, sizeof(body->layerBlock));
            pans[i] = NoteDataMeanPan(body, -1, -1);
        }
        for (uint32_t n = 0; n < count; ++n) {
            if (!qualifies[n]) continue;
            const DLNote& note = list->notes[n];
            const NoteLayerEntry* own = note.part.body->layerBlock;
            const float top = CandidateScore(own[0]);
            // A lead of 0.95 over 0.70 settles the note and it is skipped; 0.95 over 0.85 is still
            // open to votes.
            if (top >= kConfidentScore && top - CandidateScore(own[1]) > kAmbiguityMargin) continue;
            const float durationN = Duration(note);
            // The note's own duration, held between 1 and 2: 0.4 gives 1, 1.6 stays, 5 gives 2.
            const float window = std::min(2.0f, std::max(1.0f, durationN));
            const int32_t pitch = MidiPitch(note);
            float votes[kTypeSlots] = {};
            float weights[kTypeSlots] = {};
            bool anyNeighbour = false;
            for (uint32_t m = 0; m < count; ++m) {
                const DLNote& other = list->notes[m];
                // Starts are in order, so no later note can be in reach. Ends are not, so a note
                // that ended too early is only passed over.
                if (other.placementStart > note.placementEnd + window) break;
                if (m == n || other.placementEnd < note.placementStart - window || !qualifies[m]) continue;
                const NoteLayerEntry* theirs = other.part.body->layerBlock;
                // A neighbour must lie within 8 rounded pitch steps, have a compatible pan and
                // lead with a level no lower than this note's.
                if (std::abs(MidiPitch(other) - pitch) > kPitchReach || !DLValuesWithin28672(pans[n], pans[m]) ||
                    CandidateLevel(theirs[0]) < CandidateLevel(own[0])) {
                    continue;
                }
                anyNeighbour = true;
                const float durationM = Duration(other);
                float factor = 1.0f;
                // Gaps up to 0.5 cost nothing, longer ones fade linearly: a gap of 0.8 in a window
                // of 1 gives 0.7. As the gap cannot exceed the window, the factor stays above 0.
                if (other.placementStart - note.placementEnd > 0.5f) {
                    factor *= 1.0f - std::max(0.0f, other.placementStart - note.placementEnd - 0.5f) / window;
                } else if (note.placementStart - other.placementEnd > 0.5f) {
                    factor *= 1.0f - std::max(0.0f, note.placementStart - other.placementEnd - 0.5f) / window;
                }
                // Full weight up to 3.75 pitch steps apart, then 0.125 less for each further step:
                // 7.75 apart gives 0.5.
                factor *= 1.0f - 0.125f * std::max(0.0f, std::fabs(other.part.pitch - note.part.pitch) - 3.75f);
                // A shorter neighbour counts by its share of this note's duration, 0.2 against 0.8
                // giving 0.25. The test on durationN prevents a division by zero.
                if (durationM < std::max(0.3f, durationN) && durationN > 0.0f) factor *= std::min(1.0f, durationM / durationN);
                const float a = static_cast<float>(note.part.volume);
                const float b = static_cast<float>(other.part.volume);
                // The quieter note costs weight only below a quarter of the louder one's volume:
                // 10 against 80 gives 0.7 + 0.3 * 0.5 = 0.85. Two zero volumes are left out, as
                // they would divide 0 by 0.
                if (a != 0.0f || b != 0.0f) factor *= 0.7f + 0.3f * std::min(1.0f, 4.0f * std::min(a, b) / std::max(a, b));
                const float overlap = std::min(other.placementEnd - note.placementStart, note.placementEnd - other.placementStart);
                const float theirTop = CandidateScore(theirs[0]);
                // In the first sweep all of a neighbour's confident candidates vote; in the second
                // only its leading one does, whatever its score.
                for (uint32_t e = 0; e < (sweep == 0 ? kNoteLayerEntryCount : 1u); ++e) {
                    const float score = CandidateScore(theirs[e]);
                    // Ending the loop here relies on the entries standing in falling score order.
                    if (sweep == 0 && (score < kConfidentScore || theirTop - score > kAmbiguityMargin)) break;
                    const uint16_t t = theirs[e].layerId;
                    if (t < 1 || t >= kTypeSlots) continue;
                    const InstrumentType* type = InstrumentTypeTable[t];
                    // One monophonic instrument cannot sound two notes at once, so a neighbour
                    // that overlaps by more than 0.8 of the shorter duration is no evidence for
                    // that type.
                    if (type != nullptr && (type->flags & kTypeMonophonic) != 0 &&
                        overlap > 0.8f * std::min(durationM, durationN)) {
                        continue;
                    }
                    bool close = false;
                    for (uint32_t j = 0; j < kNoteLayerEntryCount; ++j) {
                        // Votes count only for types the note itself holds within 0.15 of its top
                        // score, so neighbours cannot bring in a new type.
                        close = close || (own[j].layerId == t && top - CandidateScore(own[j]) <= kAmbiguityMargin);
                    }
                    if (!close) continue;
                    // The factor enters the votes but not the weights, so a distant or unlike
                    // neighbour lowers the mean instead of just counting for less.
                    votes[t] += durationM * factor * score;
                    weights[t] += durationM;
                }
            }
            if (!anyNeighbour) continue;
            float scores[kTypeSlots] = {};
            float levels[kTypeSlots] = {};
            for (uint32_t j = 0; j < kNoteLayerEntryCount; ++j) {
                const uint16_t id = own[j].layerId;
                if (id < 1 || id >= kTypeSlots) continue;
                // A third of the weighted mean is added. One vote of duration 2, factor 0.5 and
                // score 0.9 gives 0.9 / (2 * 3) = 0.15, which lifts a candidate from 0.70 to 0.85,
                // past an unsupported 0.80.
                const float support = weights[id] > 0.0f ? votes[id] / (weights[id] * 3.0f) : 0.0f;
                scores[id] = CandidateScore(own[j]) + support;
                levels[id] = CandidateLevel(own[j]);
            }
            FillLayerCandidates(&side[n * kNoteLayerEntryCount], scores, levels);
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (qualifies[i]) std::memcpy(list->notes[i].part.body->layerBlock, &side[i * kNoteLayerEntryCount], sizeof(CandidateList));
        }
    }
}

// Gives a note with a narrow lead the alternative that dominates around it, measured by the summed
// durations of nearby notes led by each type. In the dense mode it then finds a layer for pitched
// notes that have none.
void ResolveAmbiguousNotes() {
    DLNoteList* list = CurrentList();
    if (list == nullptr) return;
    const uint32_t count = list->count;
    std::vector<NoteLayerEntry> side(static_cast<size_t>(count) * kNoteLayerEntryCount);
    std::vector<uint8_t> qualifies(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const DLNoteData* body = ScoredPitchedBody(list->notes[i]);
        qualifies[i] = body != nullptr;
        if (body != nullptr) std::memcpy(&side[i * kNoteLayerEntryCount], body->layerBlock, sizeof(CandidateList));
    }
    for (uint32_t n = 0; n < count; ++n) {
        if (!qualifies[n]) continue;
        const DLNote& note = list->notes[n];
        const NoteLayerEntry* own = note.part.body->layerBlock;
        if (CandidateScore(own[0]) - CandidateScore(own[1]) > kAmbiguityMargin) continue;
        const float window = std::max(1.0f, Duration(note));
        const int32_t pitch = MidiPitch(note);
        float same = 0.0f;
        uint32_t sameCount = 0;
        float alternative[kNoteLayerEntryCount] = {};
        for (uint32_t m = 0; m < count; ++m) {
            const DLNote& other = list->notes[m];
            if (other.placementStart > note.placementEnd + window) break;
            if (other.placementEnd < note.placementStart - window || !qualifies[m]) continue;
            if (std::abs(MidiPitch(other) - pitch) > kPitchReach) continue;
            const uint16_t theirs = other.part.body->layerBlock[0].layerId;
            // The note itself is not left out of this loop, so same holds at least its own
            // duration and sameCount at least 1.
            if (theirs == own[0].layerId) {
                same += Duration(other);
                ++sameCount;
            }
            for (uint32_t j = 1; j < kNoteLayerEntryCount; ++j) {
                if (Assigned(own[j].layerId) && theirs == own[j].layerId) alternative[j] += Duration(other);
            }
        }
        // Two other nearby notes that share the leading type are enough to keep it.
        if (sameCount > 2) continue;
        NoteLayerEntry* entries = &side[n * kNoteLayerEntryCount];
        for (uint32_t j = 1; j < kNoteLayerEntryCount; ++j) {
            // An alternative needs three times the duration: 0.5 for the leading type requires
            // 1.5. Whole entries change places, so afterwards entry 0 need not have the highest
            // score.
            if (3.0f * same <= alternative[j]) std::swap(entries[0], entries[j]);
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (qualifies[i]) std::memcpy(list->notes[i].part.body->layerBlock, &side[i * kNoteLayerEntryCount], sizeof(CandidateList));
    }
    if (RecognitionAnalysisMode() != kDenseMode) return;
    // Only a layer the track already has is given out; with neither layer present the note stays
    // without one.
    const bool hasGuitar = TrackHasLayer(kGuitar);
    const bool hasPiano = TrackHasLayer(kPiano);
    for (uint32_t i = 0; i < count; ++i) {
        DLNoteData* body = list->notes[i].part.body;
        if (body == nullptr || NoteDataIsPercussion(body)) continue;
        const uint16_t id = body->layerBlock[0].layerId;
        if (id != 0 && id != kEmptyCandidate) continue;
        // Without pitch data the value is 0, which falls outside the guitar range, so such a note
        // prefers Piano.
        const float first = body->pitch != nullptr ? body->pitch[0] : 0.0f;
        if (first > 79.0f && first < 1450.0f && hasGuitar) body->layerBlock[0].layerId = kGuitar;
        else if (hasPiano) body->layerBlock[0].layerId = kPiano;
        else if (hasGuitar) body->layerBlock[0].layerId = kGuitar;
    }
}

void RemoveLayersWithoutNotes() {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    DLNoteList& list = track->noteLists[0];
    // Only the layers no note lies on go. A layer whose notes all scored 0 stays: a note whose segments
    // all failed (a very short one) sits on "Other", or in the dense mode on Piano or Guitar, with
    // score 0, and removing its layer would leave it on a layer the track lacks. A note without a body
    // counts as layer 0, as the visibility test reads it.
    bool held[kTypeSlots] = {};
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNoteData* body = list.notes[i].part.body;
        const uint16_t id = body == nullptr || body->layerBlock[0].layerId == kEmptyCandidate ? 0 : body->layerBlock[0].layerId;
        if (id < kTypeSlots) held[id] = true;
    }
    // Goes by id rather than by table position, so a removal does not disturb the walk, and
    // TrackHasLayer reads the table anew each time. Layers with ids of 128 and above are not
    // touched.
    for (uint16_t id = 0; id < kTypeSlots; ++id) {
        if (!held[id] && TrackHasLayer(id)) DLRemoveLayer(id, false, -1);
    }
}
