// Key and scale detection (see key_detection.h). Sections: the pitch-class profile of a window, the
// ranking of its pitch classes, the candidate keys and their scores, the choice, the opening key and
// the transposition of a signature. Reads the track tables without a lock; main thread.
#include "notation/key_detection.h"

#include <algorithm>
#include <cmath>

#include "document/timing/bar_lines.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "document/tracks/layer_operations.h"

namespace {

// Track flag bits that choose how notes weigh in the profile: followed frame by frame, or one each.
constexpr uint8_t kKeyByFrames = 0x80;
constexpr uint8_t kKeyEqualWeight = 0x10;
// Body flag bits of an unpitched note: percussion, and a percussion note rebuilt as a pitched one.
constexpr int16_t kUnpitchedBody = static_cast<int16_t>(kNoteDataPercussion | kNoteDataShiftFrequencies);
// Notes that count when the window has no end.
constexpr uint32_t kNotesWithoutEnd = 50;
// Pitch classes kept at most, and the share of the total a kept one must exceed.
constexpr uint32_t kMaxKept = 7;
constexpr float kKeepShare = 0.03f;
// Runners-up scoring above this share of the winner are marked in the masks.
constexpr float kRunnerUpShare = 0.6667f;

constexpr uint8_t kMajorSteps[7] = {0, 2, 4, 5, 7, 9, 11};
// The seventh step is 11, not the 10 of natural minor, so a natural minor melody does not fit this
// scale.
constexpr uint8_t kHarmonicMinorSteps[7] = {0, 2, 3, 5, 7, 8, 11};
// The weight of a pitch class by its interval above the candidate's tonic.
constexpr float kMajorFactors[12] = {4, 0, 2, 0, 2, 1, 0, 3, 0, 1, 0, 3};
// Degree by degree the weights equal the major ones: 4, 2, 2, 1, 3, 1, 3. Intervals outside the
// scale add nothing.
constexpr float kMinorFactors[12] = {4, 0, 2, 2, 0, 1, 0, 3, 1, 0, 0, 3};

// The % operator keeps the sign of a negative value, so 12 is added before the second one: -1
// gives 11.
int32_t PitchClass(int32_t pitch) { return ((pitch % 12) + 12) % 12; }

// ---- Profile ----

// A note's duration scales its frames' weight: short notes are mostly attack noise.
float DurationScale(float duration) {
    if (duration < 0.0625f) return 0.05f;
    if (duration < 0.125f) return 0.1f;
    if (duration < 0.1875f) return 0.5f;
    if (duration < 0.25f) return 0.75f;
    return 1.0f;
}

void AddFrames(const DLNoteData* body, const DLTrack& record, float duration, float* profile) {
    // The pitch is averaged over about 0.05 seconds on either side of a frame. A time step of 0.01
    // gives half = 5, so up to 11 frames; a time step of 0 or less falls back to one frame on each
    // side.
    const double ratio = record.timeStep > 0.0 ? 0.05 / record.timeStep : 0.0;
    const int32_t half = std::max(1, static_cast<int32_t>(ratio + 0.5));
    const float scale = DurationScale(duration);
    for (int32_t f = body->firstFrame; f < body->endFrame; ++f) {
        // The window is cut at the note's ends, so the first and last frames average fewer values.
        const int32_t from = std::max(body->firstFrame, f - half);
        const int32_t to = std::min(body->endFrame - 1, f + half);
        double sum = 0.0;
        int32_t frames = 0;
        for (int32_t g = from; g <= to; ++g, ++frames) sum += NotePitchAtFrame(body, g);
        const double mean = frames > 0 ? sum / frames : 0.0;
        // Written as a negation so that NaN is skipped as well; the logarithm needs a positive
        // mean.
        if (!(mean > 0.0)) continue;
        // Gives the MIDI key of a frequency in hertz: for 440 it is 12 * 5 + 9 = 69. A pitch of
        // 69.25 rounds to 69 and counts with a nearness of 0.5.
        const double pitch = 12.0 * std::log2(32.0 * mean / 440.0) + 9.0;
        const auto rounded = static_cast<int32_t>(pitch + 0.5);
        const float energy = NoteDataHarmonicEnergy(body, f, kEveryLayer, 0, 0, nullptr);
        // Frames a quarter tone or more off a semitone do not count.
        const double nearness = std::max(0.0, 1.0 - 2.0 * std::fabs(pitch - rounded));
        profile[PitchClass(rounded)] += static_cast<float>(energy * nearness) * scale;
    }
}

void AddTrack(int32_t track, float start, float end, float* profile) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    const DLNoteList& list = record->noteLists[0];
    // Without an end only the first 50 list entries are looked at, including those the tests below
    // pass over.
    const uint32_t count = end < 0.0f ? std::min(list.count, kNotesWithoutEnd) : list.count;
    for (uint32_t i = 0; i < count; ++i) {
        const DLNote& note = list.notes[i];
        // Stopping here relies on the list being ordered by placementStart. A negative end or
        // start means no limit on that side.
        if (end >= 0.0f && note.placementStart > end) break;
        if (start >= 0.0f && note.placementEnd < start) continue;
        const DLNoteData* body = note.part.body;
        if (body == nullptr || (body->flags & kUnpitchedBody) != 0) continue;
        if (!DLNoteIsVisible(&note, track, false, false)) continue;
        if (DLLayerIsUnselected(body->layerBlock[0].layerId, track)) continue;
        // The full length of the note, even when only part of it lies in the window.
        const float duration = note.placementEnd - note.placementStart;
        // The frame flag is tested first and wins when both flags are set.
        if ((record->flags & kKeyByFrames) != 0) {
            AddFrames(body, *record, duration, profile);
        } else if ((record->flags & kKeyEqualWeight) != 0) {
            profile[PitchClass(static_cast<int32_t>(note.part.pitch + 0.5f))] += 1.0f;
        } else {
            // A volume below 1 counts as 1, so a silent note still adds something. Length counts
            // up to half a second: 2 seconds at volume 80 add 0.5 * 80 = 40.
            const float level = std::max(1.0f, static_cast<float>(note.part.volume));
            profile[PitchClass(static_cast<int32_t>(note.part.pitch + 0.5f))] += std::min(0.5f, duration) * level;
        }
    }
}

// ---- Ranking and candidates ----

struct Ranked {
    float weight;
    int32_t pitchClass;
};

struct Candidate {
    int32_t position;  // k on the circle of fifths: major tonic 7k mod 12, minor tonic 7k + 9 mod 12
    float score;
};

struct Candidates {
    Candidate items[12];
    uint32_t count = 0;

    bool Holds(int32_t position) const {
        for (uint32_t i = 0; i < count; ++i) {
            if (items[i].position == position) return true;
        }
        return false;
    }
    // There is no bounds check. The 12 slots suffice because the detection adds each position at
    // most once to a list: one pass over 0 to 11, then additions guarded by Holds.
    void Add(int32_t position) { items[count++] = Candidate{position, 0.0f}; }
};

bool InScale(const uint8_t* steps, int32_t tonic, int32_t pitchClass) {
    for (uint32_t i = 0; i < 7; ++i) {
        if ((tonic + steps[i]) % 12 == pitchClass) return true;
    }
    return false;
}

// Tests the m strongest classes, as the array is ranked by weight.
bool HoldsAll(const uint8_t* steps, int32_t tonic, const Ranked* kept, uint32_t m) {
    for (uint32_t i = 0; i < m; ++i) {
        if (!InScale(steps, tonic, kept[i].pitchClass)) return false;
    }
    return true;
}

// Position 1 gives tonic 7, G major, and its relative minor gives 4, E minor. Both have signature
// 1. Position 11 becomes signature -1, F major and D minor.
int32_t MajorTonic(int32_t position) { return (7 * position) % 12; }
int32_t MinorTonic(int32_t position) { return (MajorTonic(position) + 9) % 12; }
int32_t SignatureOf(int32_t position) { return position < 6 ? position : position - 12; }

// A class outside the first m counts as 0 even if the profile holds some weight for it.
float WeightOf(const Ranked* kept, uint32_t m, int32_t pitchClass) {
    for (uint32_t i = 0; i < m; ++i) {
        if (kept[i].pitchClass == pitchClass) return kept[i].weight;
    }
    return 0.0f;
}

float ScoreOf(const float* factors, int32_t tonic, const Ranked* kept, uint32_t m) {
    float score = 0.0f;
    for (uint32_t i = 0; i < m; ++i) score += kept[i].weight * factors[PitchClass(kept[i].pitchClass - tonic)];
    return score;
}

// Bit s + 6 stands for signature s, so -6 is bit 0, C major is bit 6 and 5 is bit 11. The winner
// marks itself too. A best score of 0 leaves the mask empty.
uint16_t RunnerUpMask(const Candidates& candidates, float best) {
    uint16_t mask = 0;
    for (uint32_t i = 0; i < candidates.count; ++i) {
        if (candidates.items[i].score > kRunnerUpShare * best) {
            mask = static_cast<uint16_t>(mask | (1u << (SignatureOf(candidates.items[i].position) + 6)));
        }
    }
    return mask;
}

}  // namespace

int32_t DetectKeyAndScale(uint16_t* masks, int32_t track, uint8_t* tonic, uint8_t* major, float start, float end) {
    float profile[12] = {};
    // A negative track merges the tracks in use into one profile.
    if (track < 0) {
        for (uint32_t t = 0; t < DLNumTracks; ++t) {
            if ((DLTracks[t].flags & kTrackSlotInUse) != 0) AddTrack(static_cast<int32_t>(t), start, end, profile);
        }
    } else {
        AddTrack(track, start, end, profile);
    }

    // Strongest first; equal weights keep pitch-class order.
    Ranked ranking[12];
    float total = 0.0f;
    for (int32_t pc = 0; pc < 12; ++pc) {
        ranking[pc] = Ranked{profile[pc], pc};
        total += profile[pc];
    }
    for (uint32_t i = 0; i < 12; ++i) {
        for (uint32_t j = i + 1; j < 12; ++j) {
            if (ranking[i].weight < ranking[j].weight) std::swap(ranking[i], ranking[j]);
        }
    }
    // The comparison is strict, so an empty profile keeps nothing. No candidates follow, and the
    // result is signature 0, major, with both masks 0.
    uint32_t kept = 0;
    while (kept < 12 && kept < kMaxKept && ranking[kept].weight > kKeepShare * total) ++kept;

    Candidates majors;
    Candidates minors;
    uint32_t matched = 0;
    // Each round without a fit drops the weakest class left. A single class fits some scale, so a
    // profile with at least one kept class yields candidates.
    for (uint32_t m = kept; m >= 1 && majors.count == 0 && minors.count == 0; --m) {
        for (int32_t k = 0; k < 12; ++k) {
            if (HoldsAll(kMajorSteps, MajorTonic(k), ranking, m)) majors.Add(k);
            if (HoldsAll(kHarmonicMinorSteps, MinorTonic(k), ranking, m)) minors.Add(k);
        }
        // Scoring below uses only the classes that fitted, so a dropped one influences no
        // candidate.
        matched = m;
    }

    // A major key whose relative minor's tonic weighs more than its own is tried as minor too: the
    // natural minor fails the harmonic-minor test on its seventh.
    for (uint32_t i = 0; i < majors.count; ++i) {
        const int32_t k = majors.items[i].position;
        const float wt = WeightOf(ranking, matched, MajorTonic(k));
        const float wq = WeightOf(ranking, matched, MinorTonic(k));
        // With A weighing more than C, the notes of C major add A minor here, although their G
        // keeps it out of the harmonic scale. Holds prevents a second entry for the same position.
        if (wq > wt && !minors.Holds(k)) minors.Add(k);
        if (wq == 0.0f) break;
    }

    int32_t bestSignature = 0;
    float bestScore = 0.0f;
    bool bestMajor = true;
    for (uint32_t i = 0; i < majors.count; ++i) {
        Candidate& c = majors.items[i];
        c.score = ScoreOf(kMajorFactors, MajorTonic(c.position), ranking, matched);
        const int32_t s = SignatureOf(c.position);
        // On equal scores the signature with fewer accidentals wins, and of two with equally many
        // the one with sharps.
        const bool wins = c.score > bestScore ||
                          (c.score == bestScore && (std::abs(s) < std::abs(bestSignature) ||
                                                    (std::abs(s) == std::abs(bestSignature) && s >= 0)));
        if (wins) {
            bestSignature = s;
            bestScore = c.score;
        }
    }
    for (uint32_t i = 0; i < minors.count; ++i) {
        Candidate& c = minors.items[i];
        c.score = ScoreOf(kMinorFactors, MinorTonic(c.position), ranking, matched);
        const int32_t s = SignatureOf(c.position);
        // A minor key that ties with a major one of the same signature loses, so C major stays
        // ahead of A minor on equal scores.
        const bool wins =
            c.score > bestScore ||
            (c.score == bestScore && (std::abs(s) < std::abs(bestSignature) ||
                                      (std::abs(s) == std::abs(bestSignature) && bestSignature < 0 && s >= 0)));
        if (wins) {
            bestSignature = s;
            bestScore = c.score;
            bestMajor = false;
        }
    }

    // Both masks are measured against the winner of the two lists, so they can be built only after
    // both have been scored.
    masks[0] = RunnerUpMask(majors, bestScore);
    masks[1] = RunnerUpMask(minors, bestScore);
    // Signature 2 gives 74 mod 12 = 2, D, for major and 71 mod 12 = 11, B, for minor.
    if (tonic != nullptr) *tonic = static_cast<uint8_t>(PitchClass(7 * bestSignature + (bestMajor ? 60 : 57)));
    if (major != nullptr) *major = bestMajor ? 1 : 0;
    return bestSignature;
}

int32_t DetectOpeningKey(int32_t track) {
    const DLTrack* record = TrackWithBars(track);
    if (record == nullptr) return 0;
    const float firstBar = record->tables->barLineTimes[0] - record->startTime;
    // The shorter the first bar, the more bars are examined: 2 seconds choose 6. The last index is
    // then held to the bars the track has.
    const uint32_t bars = firstBar < 1.5f ? 8 : firstBar < 2.25f ? 6 : 4;
    const uint32_t last = std::min(bars, record->barCount - 1);
    uint16_t masks[2];
    // The start is held at 0 or above because AddTrack reads a negative one as no limit.
    return DetectKeyAndScale(masks, track, nullptr, nullptr, std::max(0.0f, record->startTime),
                             DLBarLineTime(last, track));
}

// Shifting by 0 semitones returns the signature unchanged. Flats are stored as the unsigned byte
// of the negative number: -3 becomes 253.
void DetectKeySignature(uint8_t* keySignature, int32_t track, float start, float end) {
    uint16_t masks[2];
    const int32_t found = DetectKeyAndScale(masks, track, nullptr, nullptr, start, end);
    *keySignature = static_cast<uint8_t>(TransposeKeySignature(found, 0, false));
}

int8_t TransposeKeySignature(int32_t keySignature, int32_t semitones, bool invert) {
    const int32_t d = invert ? -semitones : semitones;
    // Brings the shift into 0 to 11 for either direction: -3 becomes 9 and -12 becomes 0.
    const int32_t shift = d >= 0 ? d % 12 : (12 - (-d) % 12) % 12;
    const int32_t s = keySignature;
    int32_t r = s;
    // One semitone up is seven fifths up, or five down, as 12 fifths lead back to the same pitch
    // class. The offsets within a case therefore differ by 12, and the limits choose the one with
    // a small result: for a shift of 1, signature 0 gives -5 and -3 gives 4.
    switch (shift) {
        case 1: r = s < -1 ? s + 7 : s - 5; break;
        case 2: r = s > 3 ? s - 10 : s + 2; break;
        case 3: r = s < -3 ? s + 9 : s - 3; break;
        case 4: r = s > 1 ? s - 8 : s + 4; break;
        case 5: r = s > 6 ? s - 13 : s < -5 ? s + 11 : s - 1; break;
        case 6: r = s >= 0 ? s - 6 : s + 6; break;
        case 7: r = s > 4 ? s - 11 : s + 1; break;
        case 8: r = s < -2 ? s + 8 : s - 4; break;
        case 9: r = s > 2 ? s - 9 : s + 3; break;
        case 10: r = s < -4 ? s + 10 : s - 2; break;
        case 11: r = s > 0 ? s - 7 : s + 5; break;
        default: break;
    }
    // The spelling follows the sign of semitones, not the inverted shift: upward moves turn 6 and
    // 7 sharps into 6 and 5 flats, downward moves do the reverse. C major moved down 11 semitones
    // gives -5 and is returned as 7.
    if (semitones > 0) {
        if (r == 6) r = -6;
        if (r == 7) r = -5;
    } else if (semitones < 0) {
        if (r == -6) r = 6;
        if (r == -5) r = 7;
    }
    return static_cast<int8_t>(r);
}
