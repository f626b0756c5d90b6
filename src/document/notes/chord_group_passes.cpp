// The harmony analysis passes (see chord_group_passes.h). Main thread.
#include "document/notes/chord_group_passes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <utility>

#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/timing/scale_change.h"
#include "document/tracks/track_table.h"

namespace {

// Once a cut gives segments shorter than this many seconds, no finer cut is tried.
constexpr float kShortSegment = 0.4f;
// How many list positions before a note are searched for notes still sounding. An older note held
// longer than that is not found.
constexpr uint32_t kLookBack = 32;
// The next three limits all apply to an overlap: a share of the shorter of segment and note, a
// share of the segment, and a floor in seconds.
constexpr float kSharedOverlap = 0.66f;
constexpr float kSegmentCover = 0.75f;
constexpr float kLeastOverlap = 0.1f;
constexpr uint32_t kMostVolumeRatio = 4;
constexpr uint32_t kLongestCut = 16;
// Earlier candidates a new one is compared with.
constexpr size_t kCompareBack = 256;
// Seconds added on each side of a candidate when its key is estimated.
constexpr float kKeyMargin = 15.0f;
constexpr int32_t kNeighbours = static_cast<int32_t>(kChordProgressionEntries);

// Rounds to the nearest semitone before folding into an octave: 61.7 becomes 62, then 2. The
// second modulo keeps the result in 0..11 when the pitch is negative.
int32_t PitchClass(const DLNote& note) {
    const int32_t pitch = static_cast<int32_t>(note.part.pitch + 0.5f);
    return ((pitch % 12) + 12) % 12;
}

// A note that may sound in a chord: visible, pitched and not left out of chord grouping.
bool MayJoin(const DLNote& note, int32_t track) {
    return (note.flags & kNoteNoChordGroup) == 0 && DLNoteIsVisible(&note, track, false, false) &&
           !DLNoteIsPercussion(&note);
}

// Volumes at most four times apart; two silent notes count as alike.
bool VolumesAlike(const DLNote& a, const DLNote& b) {
    // Widened to 64 bits so that the multiplication by the ratio cannot overflow. Volumes 100 and
    // 400 are alike, 100 and 401 are not.
    const uint64_t x = a.part.volume;
    const uint64_t y = b.part.volume;
    if (x == 0 || y == 0) return x == y;
    return std::max(x, y) <= kMostVolumeRatio * std::min(x, y);
}

// Sets bit p for pitch class p, so notes an octave apart share one bit. Classes 0, 4 and 7 give 1
// + 16 + 128 = 145.
uint16_t MaskOf(const DLNoteList& list, const uint32_t* members, uint32_t count) {
    uint16_t mask = 0;
    for (uint32_t m = 0; m < count; ++m) mask |= static_cast<uint16_t>(1u << PitchClass(list.notes[members[m]]));
    return mask;
}

// True when every member of a is a member of b (both sorted).
bool MembersWithin(const NoteChordGroup& a, const NoteChordGroup& b) {
    return std::includes(b.members, b.members + b.memberCount, a.members, a.members + a.memberCount);
}

// Searches from the newest candidate back. With {1,2,3,4} stored, {1,2,3} or an equal set is
// dropped, while {1,2,3,4,5} overwrites it in place, times included. Only the first related
// candidate found is replaced. An overwritten slot keeps its position, so the list is not in start
// order afterwards.
void AddCandidate(const NoteChordGroup& candidate, std::vector<NoteChordGroup>* groups) {
    const size_t first = groups->size() > kCompareBack ? groups->size() - kCompareBack : 0;
    for (size_t g = groups->size(); g-- > first;) {
        NoteChordGroup& earlier = (*groups)[g];
        if (MembersWithin(candidate, earlier)) return;
        if (MembersWithin(earlier, candidate)) {
            earlier = candidate;
            return;
        }
    }
    groups->push_back(candidate);
}

// The candidate of one segment [a, b] of note i.
void SegmentCandidate(const std::vector<bool>& joinable, const DLNoteList& list, uint32_t i, float a, float b,
                      std::vector<NoteChordGroup>* groups) {
    NoteChordGroup candidate{};
    candidate.members[candidate.memberCount++] = i;
    const DLNote& note = list.notes[i];
    const float length = b - a;
    for (uint32_t j = i > kLookBack ? i - kLookBack : 0; j < list.count && candidate.memberCount < kChordMaxMembers; ++j) {
        if (j == i) continue;
        const DLNote& other = list.notes[j];
        // The list is in start order, so once a later note starts at or after the segment's end,
        // all following ones do too.
        if (j > i && other.placementStart >= b) break;
        if (!joinable[j]) continue;
        const float overlap = std::min(other.placementEnd, b) - std::max(other.placementStart, a);
        const float reference = std::min(length, other.placementEnd - other.placementStart);
        // For a segment from 1.0 to 2.0 s, a note from 1.2 to 3.0 overlaps by 0.8 and passes; one
        // from 1.3 overlaps by 0.7 and fails the 0.75 cover. Notes that do not touch the segment
        // have a negative overlap and fail as well.
        if (overlap < kSharedOverlap * reference || overlap < kSegmentCover * length || overlap < kLeastOverlap) {
            continue;
        }
        // Volumes are compared with the segment's own note only, so two other members may differ
        // by more than the ratio.
        if (!VolumesAlike(note, other)) continue;
        candidate.members[candidate.memberCount++] = j;
    }
    candidate.pitchClassMask = MaskOf(list, candidate.members, candidate.memberCount);
    const int classes = std::popcount(candidate.pitchClassMask);
    // Counts pitch classes, not notes: a triad doubled over several octaves still has 3.
    if (classes < 3 || classes > 4) return;
    // The segment's own note was put in first, out of order; MembersWithin needs sorted members.
    std::sort(candidate.members, candidate.members + candidate.memberCount);
    candidate.start = a;
    candidate.end = b;
    candidate.inversion = kChordNoInversion;
    candidate.root = -1;
    AddCandidate(candidate, groups);
}

// The result does not depend on the order of a and b: 1 pairs with 11, 2 with 10, and 6 with
// itself. Equal classes give 0 and do not clash.
bool IsClash(int32_t a, int32_t b) {
    const int32_t interval = ((b - a) % 12 + 12) % 12;
    return interval == 1 || interval == 2 || interval == 6 || interval == 10 || interval == 11;
}

// The triad under a kind: 2 major, 4 minor, 16 diminished, 32 augmented; 0 none.
uint8_t TriadOf(uint8_t kind) {
    return static_cast<uint8_t>(kind & (kChordMajor | kChordMinor | kChordDiminished | kChordAugmented));
}

struct Progression {
    int mode;  // 0 either, 1 major keys, 2 minor keys
    // Semitones above the tonic, the same scale as ChordDegree: 5 is the fourth and 7 the fifth.
    std::vector<int32_t> degrees;
};

const std::vector<Progression>& Progressions() {
    static const std::vector<Progression> progressions = {
        {0, {0, 5, 7, 5}},      {0, {0, 5, 0, 7}},    {0, {0, 5, 7}},       {0, {0, 7, 5}},
        {1, {0, 5, 2, 7, 0}},   {1, {4, 9, 2, 7, 0}}, {1, {0, 9, 5, 7, 0}}, {1, {0, 9, 5, 7}},
        {1, {0, 5, 9, 7}},      {1, {0, 7, 9, 5}},    {1, {0, 9, 2, 7}},    {1, {0, 4, 5, 0}},
        {1, {0, 2, 7}},         {1, {0, 11, 5}},      {2, {0, 8, 5, 10, 0}}, {2, {0, 10, 8, 7}},
    };
    return progressions;
}

}  // namespace

void FindChordCandidates(int32_t track, const std::vector<uint32_t>& notes, std::vector<NoteChordGroup>* groups) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || groups == nullptr) return;
    const DLNoteList& list = record->noteLists[0];
    std::vector<bool> joinable(list.count);
    // Worked out once for the whole list, because each segment of each note tests its neighbours
    // again.
    for (uint32_t j = 0; j < list.count; ++j) joinable[j] = MayJoin(list.notes[j], track);
    for (uint32_t i : notes) {
        if (i >= list.count) continue;
        const DLNote& note = list.notes[i];
        if (!joinable[i]) continue;
        const float start = note.placementStart;
        const float duration = note.placementEnd - start;
        if (duration < kChordShortestNote) continue;
        // A note of 1.0 s is cut into 1, 2 and 4 segments; the last are 0.25 s, below 0.4, so 8 is
        // not tried. A note of 0.3 s gets only the uncut pass.
        for (uint32_t cut = 1; cut <= kLongestCut; cut *= 2) {
            const float segment = duration / static_cast<float>(cut);
            if (segment < kChordShortestNote) break;
            for (uint32_t k = 0; k < cut; ++k) {
                const float a = start + static_cast<float>(k) * segment;
                SegmentCandidate(joinable, list, i, a, a + segment, groups);
            }
            // The shifted segments catch chords that straddle a boundary of the plain cut. There
            // is one fewer of them, so the last still ends inside the note; an uncut note has
            // none.
            for (uint32_t k = 0; k + 1 < cut; ++k) {
                const float a = start + (static_cast<float>(k) + 0.5f) * segment;
                SegmentCandidate(joinable, list, i, a, a + segment, groups);
            }
            if (segment < kShortSegment) break;
        }
    }
}

// Counts each member's clashes against the full original membership, so the result does not depend
// on the order of removal. Classes 0, 2, 4 and 7 lose only the 2, which clashes with 0 and 4; the
// mask goes from 149 to 145. Counting goes by member, so a class held by two notes counts twice.
void DropClashingMembers(int32_t track, NoteChordGroup* group) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || group == nullptr) return;
    const DLNoteList& list = record->noteLists[0];
    int32_t classes[kChordMaxMembers] = {};
    for (uint32_t m = 0; m < group->memberCount; ++m) classes[m] = PitchClass(list.notes[group->members[m]]);
    uint32_t kept[kChordMaxMembers] = {};
    uint32_t keptCount = 0;
    for (uint32_t m = 0; m < group->memberCount; ++m) {
        uint32_t clashes = 0;
        for (uint32_t n = 0; n < group->memberCount; ++n) {
            if (n != m && IsClash(classes[m], classes[n])) ++clashes;
        }
        if (clashes < 2) kept[keptCount++] = group->members[m];
    }
    if (keptCount == group->memberCount) return;
    // The kept members stay in their sorted order.
    std::copy(kept, kept + keptCount, group->members);
    group->memberCount = static_cast<uint8_t>(keptCount);
    group->pitchClassMask = MaskOf(list, group->members, keptCount);
    group->resultA |= kChordClashTrimmed;
}

void IdentifyChordGroup(NoteChordGroup* group) {
    if (group == nullptr) return;
    // This call must come first: it fills in the inversion, which the root lookup below needs
    // along with the kind.
    group->kind = ChordKindOfMask(group->pitchClassMask, &group->inversion);
    group->root = ChordRootOf(group->pitchClassMask, group->kind, group->inversion);
}

int32_t EstimateKeyAroundChordGroup(const NoteChordGroup& group, uint32_t* major) {
    return EstimateKeyInRange(major, group.start - kKeyMargin, group.end + kKeyMargin);
}

// The added 12 keeps a root below the tonic in range: root 2 over tonic 7 is -5, which becomes 7.
int32_t ChordDegree(int32_t root, int32_t tonic) {
    if (root < 0) return -1;
    return ((root - tonic) % 12 + 12) % 12;
}

// The triad must match exactly, so a kind without a triad never fits. On degree 9 of a major key
// only a minor triad fits.
bool ChordFitsKey(int32_t degree, uint8_t kind, bool major) {
    const uint8_t triad = TriadOf(kind);
    if (degree < 0 || triad == 0) return false;
    if (major) {
        switch (degree) {
            case 0:
            case 5:
            case 7: return triad == kChordMajor;
            case 2:
            case 4:
            case 9: return triad == kChordMinor;
            case 11: return triad == kChordDiminished;
            default: return false;
        }
    }
    switch (degree) {
        case 0:
        case 5: return triad == kChordMinor;
        case 2:
        case 11: return triad == kChordDiminished;
        case 3:
        case 8:
        case 10: return triad == kChordMajor;
        // The fifth of a minor key is accepted in both its minor form and its major form.
        case 7: return triad == kChordMajor || triad == kChordMinor;
        default: return false;
    }
}

// Works in two passes, because a candidate's progression entries include candidates after it,
// whose degrees must be known first. Root and kind must already be set by IdentifyChordGroup.
void ScoreChordDegrees(std::vector<NoteChordGroup>* groups) {
    if (groups == nullptr) return;
    const int32_t count = static_cast<int32_t>(groups->size());
    // Neighbouring candidates share the estimate of their window rounded out to whole seconds.
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, uint32_t>> keys;
    std::vector<int32_t> degrees(groups->size(), -1);
    for (int32_t g = 0; g < count; ++g) {
        NoteChordGroup& group = (*groups)[static_cast<size_t>(g)];
        const std::pair<int32_t, int32_t> window{static_cast<int32_t>(std::floor(group.start - kKeyMargin)),
                                                 static_cast<int32_t>(std::ceil(group.end + kKeyMargin))};
        auto found = keys.find(window);
        if (found == keys.end()) {
            // The margin is taken off here because EstimateKeyAroundChordGroup adds it again. A
            // group from 20.3 to 21.1 has the window 5 to 37; the copy runs from 20 to 22, and the
            // estimate covers exactly 5 to 37.
            NoteChordGroup rounded = group;
            rounded.start = static_cast<float>(window.first) + kKeyMargin;
            rounded.end = static_cast<float>(window.second) - kKeyMargin;
            uint32_t major = 1;
            const int32_t tonic = EstimateKeyAroundChordGroup(rounded, &major);
            found = keys.emplace(window, std::make_pair(tonic, major)).first;
        }
        const auto [tonic, major] = found->second;
        group.majorKey = static_cast<uint8_t>(major != 0 ? 1 : 0);
        degrees[static_cast<size_t>(g)] = ChordDegree(group.root, tonic);
        if (ChordFitsKey(degrees[static_cast<size_t>(g)], group.kind, major != 0)) group.resultA |= kChordFitsKey;
    }
    for (int32_t g = 0; g < count; ++g) {
        NoteChordGroup& group = (*groups)[static_cast<size_t>(g)];
        // Centres the window on the candidate but slides it inward at the ends of the table. With
        // 20 candidates and 9 entries, candidate 10 starts at 6, candidate 0 at 0 and candidate 19
        // at 11, where its own entry is 8.
        const int32_t first = std::clamp(g - kNeighbours / 2, 0, std::max(0, count - kNeighbours));
        for (int32_t e = 0; e < kNeighbours; ++e) {
            const int32_t index = first + e;
            // Tables with fewer candidates than entries fill the rest with -1 for both degree and
            // index.
            group.progression[e] = index < count ? ChordProgressionEntry{degrees[static_cast<size_t>(index)], index}
                                                 : ChordProgressionEntry{-1, -1};
        }
        group.ownEntry = static_cast<uint8_t>(g - first);
    }
}

// Condenses the table into steps, then tries each progression at each step. Degrees are read from
// the candidates' own entries, so ScoreChordDegrees must have run on the table in its present
// order.
void MarkChordProgressions(std::vector<NoteChordGroup>* groups) {
    if (groups == nullptr) return;
    // The run of degrees: one step per change of degree, with the candidates that make it up.
    struct Step {
        int32_t degree;
        bool major;
        std::vector<size_t> groups;
    };
    std::vector<Step> steps;
    for (size_t g = 0; g < groups->size(); ++g) {
        const NoteChordGroup& group = (*groups)[g];
        const int32_t degree = group.progression[group.ownEntry].degree;
        if (degree < 0) continue;
        // Candidates skipped above do not break a run: degrees 0, -1, 0 make one step. The step
        // keeps the key mode of its first candidate.
        if (steps.empty() || steps.back().degree != degree) steps.push_back(Step{degree, group.majorKey != 0, {}});
        steps.back().groups.push_back(g);
    }
    for (size_t p = 0; p < steps.size(); ++p) {
        for (const Progression& progression : Progressions()) {
            // The mode is checked on the first step only; the later steps need only match in
            // degree.
            if (progression.mode == 1 && !steps[p].major) continue;
            if (progression.mode == 2 && steps[p].major) continue;
            const size_t length = progression.degrees.size();
            if (p + length > steps.size()) continue;
            bool matches = true;
            for (size_t k = 0; k < length && matches; ++k) matches = steps[p + k].degree == progression.degrees[k];
            if (!matches) continue;
            // Marks all candidates of each matched step, repeats included. Matches may overlap, as
            // setting the bit again changes nothing.
            for (size_t k = 0; k < length; ++k) {
                for (size_t g : steps[p + k].groups) (*groups)[g].resultB |= kChordInProgression;
            }
        }
    }
}

void AnalyseChordGroups() {
    // Cleared before the track lookup, so a missing track leaves an empty table and not the
    // previous results.
    NoteChordGroupTable.clear();
    const int32_t track = DLCurrentTrack;
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    std::vector<uint32_t> notes(record->noteLists[0].count);
    for (uint32_t i = 0; i < notes.size(); ++i) notes[i] = i;
    std::vector<NoteChordGroup> groups;
    FindChordCandidates(track, notes, &groups);
    for (NoteChordGroup& group : groups) {
        // Clashes go first, since dropping members changes the mask that identification reads.
        DropClashingMembers(track, &group);
        IdentifyChordGroup(&group);
    }
    // Candidates arrive by note and cut, not by time. Sorting must precede scoring, because the
    // progression entries store table positions; equal starts keep the order in which they were
    // found.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const NoteChordGroup& a, const NoteChordGroup& b) { return a.start < b.start; });
    ScoreChordDegrees(&groups);
    MarkChordProgressions(&groups);
    NoteChordGroupTable = std::move(groups);
}
