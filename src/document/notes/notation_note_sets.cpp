// Chords for the notation and match scores (see notation_note_sets.h). Main thread.
#include "document/notes/notation_note_sets.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

namespace {

// Members are kept as indexes and resolved here on each use, so no pointer outlives a change to
// the note array. Null covers both a track without a record and an index at or past the count of
// list 0.
DLNote* MemberNote(uint32_t track, uint32_t index) {
    DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    if (record == nullptr || index >= record->noteLists[0].count) return nullptr;
    return &record->noteLists[0].notes[index];
}

// Adds a half and truncates toward zero, so 59.5 gives 60 and 59.4 gives 59. A negative pitch
// moves toward zero instead of down: -1.2 gives 0.
int32_t RoundedPitch(const DLNote& note) { return static_cast<int32_t>(note.part.pitch + 0.5f); }

// Makes note i the head of its chord.
void MakeHead(DLNote* note, uint32_t index) {
    if (note->notationLink == static_cast<float>(index)) return;
    // The index is kept in a float field, which holds whole numbers exactly up to 16777216; past
    // that, neighbouring indexes would share a value.
    note->notationLink = static_cast<float>(index);
    note->notationCountB = kChordLinkHead;
}

// Members that no longer resolve are skipped. The set's own times and average pitch are not
// recomputed afterwards, so a change that affects them has to update the set itself, as
// TrackNoteIndexSetSetEnd does.
template <typename Change>
void ForEachMember(TrackNoteIndexSet* set, Change change) {
    for (uint32_t index : set->members) {
        DLNote* note = MemberNote(set->track, index);
        if (note != nullptr) change(*note);
    }
}

// Both tests are strict, and the first threshold is tested again for near, so near is at least
// close even if the second threshold is the smaller. With thresholds 0.05 and 0.1, a distance of
// 0.03 raises both counts, 0.07 raises near alone and 0.1 raises neither; the total grows in each
// case.
void CountDistance(NoteMatchScore* score, float distance, const float thresholds[2]) {
    score->total += distance;
    if (distance < thresholds[0]) ++score->close;
    if (distance < thresholds[0] || distance < thresholds[1]) ++score->near;
}

}  // namespace

// Has to run before the first add, which reads the track and the member list. The zeros are
// placeholders that the first successful add overwrites. Fields already written into notes stay as
// they are.
void TrackNoteIndexSetInit(TrackNoteIndexSet* set, uint32_t track) {
    set->track = track;
    set->latestStart = 0.0f;
    set->earliestEnd = 0.0f;
    set->averagePitch = 0;
    set->members.clear();
}

uint32_t TrackNoteIndexSetAdd(TrackNoteIndexSet* set, uint32_t noteIndex) {
    DLNote* note = MemberNote(set->track, noteIndex);
    // One search serves the duplicate test and the insert position: with members 3 and 7, index 5
    // gives the place of 7, and index 7 finds itself.
    const auto place = std::lower_bound(set->members.begin(), set->members.end(), noteIndex);
    // Leaves before the first write, so a refused index changes neither the set nor a note's chord
    // fields.
    if (note == nullptr || (place != set->members.end() && *place == noteIndex)) {
        return static_cast<uint32_t>(set->members.size());
    }
    if (set->members.empty()) {
        MakeHead(note, noteIndex);
    } else {
        const uint32_t head = set->members.front();
        // Equality cannot occur here because a duplicate has already returned; the else branch
        // therefore means that the new note is smaller than the old head.
        if (head < noteIndex) {
            note->notationLink = static_cast<float>(head);
            note->notationCountB = kChordLinkMember;
        } else {
            DLNote* oldHead = MemberNote(set->track, head);
            oldHead->notationLink = static_cast<float>(noteIndex);
            oldHead->notationCountB = kChordLinkMember;
            MakeHead(note, noteIndex);
        }
    }
    // The insert comes after the linking because front() above must still be the old head, and
    // because inserting makes the iterator in place invalid.
    set->members.insert(place, noteIndex);

    int64_t pitchSum = 0;
    // The first member seeds both times. Without this, the zero from the initialisation would win
    // against every positive end and earliestEnd would stay 0.
    bool first = true;
    for (uint32_t index : set->members) {
        const DLNote& member = *MemberNote(set->track, index);
        // Together the two times give the span shared by the members: notes at 1.0 to 2.0 and 1.2
        // to 1.8 give 1.2 and 1.8.
        if (first || member.sortedStart > set->latestStart) set->latestStart = member.sortedStart;
        if (first || member.sortedEnd < set->earliestEnd) set->earliestEnd = member.sortedEnd;
        first = false;
        pitchSum += RoundedPitch(member);
    }
    // Pitches are rounded before they are averaged, which can change the result: 60.5 and 60.4
    // become 61 and 60, their mean 60.5 goes up to 61, while the plain mean 60.45 would give 60.
    const double mean = static_cast<double>(pitchSum) / static_cast<double>(set->members.size());
    set->averagePitch = static_cast<uint32_t>(std::floor(mean + 0.5));
    return static_cast<uint32_t>(set->members.size());
}

void TrackNoteIndexSetSetState(TrackNoteIndexSet* set, uint8_t value, uint32_t clearSecond) {
    ForEachMember(set, [&](DLNote& note) {
        note.voice = value;
        if (clearSecond != 0) note.staff = 0;
    });
}

void TrackNoteIndexSetSetSecond(TrackNoteIndexSet* set, uint8_t value) {
    ForEachMember(set, [&](DLNote& note) { note.staff = value; });
}

// Clears the notes' fields and not the set: its members, times and average pitch remain, and
// notationLink is not among the fields put back.
void TrackNoteIndexSetReset(TrackNoteIndexSet* set) {
    ForEachMember(set, [](DLNote& note) {
        note.voice = kNotationUnassigned;
        note.staff = 0;
        note.notationCountB = kChordLinkHead;
        note.notationCountA = 0;
    });
}

void TrackNoteIndexSetSetEnd(TrackNoteIndexSet* set, float time) {
    ForEachMember(set, [&](DLNote& note) { note.sortedEnd = time; });
    // All resolved members now end at the same time, so the smallest end is that time and no pass
    // over the notes is needed.
    set->earliestEnd = time;
}

void TrackNoteIndexSetPitchExtremes(const TrackNoteIndexSet* set, uint32_t* highest, uint32_t* lowest) {
    if (set->members.empty()) return;
    uint32_t high = set->members.front();
    uint32_t low = high;
    auto pitchOf = [](uint32_t index) {
        // The pitch comes from DLCurrentTrack, not set->track, so the set's track has to be the
        // current one for the result to describe the chord. An index that does not resolve there
        // counts as pitch 0.
        const DLNote* note = MemberNote(static_cast<uint32_t>(DLCurrentTrack), index);
        return static_cast<uint8_t>(note != nullptr ? RoundedPitch(*note) : 0);
    };
    uint8_t highPitch = pitchOf(high);
    uint8_t lowPitch = highPitch;
    for (size_t k = 1; k < set->members.size(); ++k) {
        const uint32_t index = set->members[k];
        const uint8_t pitch = pitchOf(index);
        // The strict test here and the <= below settle ties in opposite directions. Members 2, 5,
        // 8 and 9 with pitches 60, 64, 64 and 60 give 5 as highest and 9 as lowest; a chord of
        // equal pitches gives its first and last member.
        if (pitch > highPitch) {
            high = index;
            highPitch = pitch;
        }
        if (pitch <= lowPitch) {
            low = index;
            lowPitch = pitch;
        }
    }
    *highest = high;
    *lowest = low;
}

float TrackNoteIndexSetStart(const TrackNoteIndexSet* set) { return set->latestStart; }

float TrackNoteIndexSetEnd(const TrackNoteIndexSet* set) { return set->earliestEnd; }

// Negative when the members share no common time: notes at 1.0 to 1.5 and 2.0 to 3.0 give 1.5 -
// 2.0 = -0.5.
float TrackNoteIndexSetDuration(const TrackNoteIndexSet* set) { return set->earliestEnd - set->latestStart; }

uint8_t TrackNoteIndexSetPitch(const TrackNoteIndexSet* set) { return static_cast<uint8_t>(set->averagePitch); }

uint32_t TrackNoteIndexSetFirstNote(const TrackNoteIndexSet* set) {
    return set->members.empty() ? 0xFFFFFFFFu : set->members.front();
}

uint32_t TrackNoteIndexSetCount(const TrackNoteIndexSet* set) { return static_cast<uint32_t>(set->members.size()); }

// Read from the first member alone, so it speaks for the whole chord once
// TrackNoteIndexSetSetState has given the members one value.
uint8_t TrackNoteIndexSetVoice(const TrackNoteIndexSet* set) {
    const DLNote* note = set->members.empty() ? nullptr : MemberNote(set->track, set->members.front());
    return note != nullptr ? note->voice : kNotationUnassigned;
}

uint8_t TrackNoteIndexSetStaff(const TrackNoteIndexSet* set) {
    const DLNote* note = set->members.empty() ? nullptr : MemberNote(set->track, set->members.front());
    return note != nullptr ? note->staff : 0;
}

bool TrackNoteIndexSetLessByStart(const TrackNoteIndexSet& a, const TrackNoteIndexSet& b) {
    if (a.latestStart != b.latestStart) return a.latestStart < b.latestStart;
    // Breaks ties between equal starts so that chords with different members keep a definite
    // order: 2, 5 comes before 2, 5, 8, and both come before 3.
    return std::lexicographical_compare(a.members.begin(), a.members.end(), b.members.begin(), b.members.end());
}

bool TrackNoteIndexSetGreaterByEnd(const TrackNoteIndexSet& a, const TrackNoteIndexSet& b) {
    if (a.earliestEnd != b.earliestEnd) return a.earliestEnd > b.earliestEnd;
    // The reverse iterators compare the largest indexes first: 2, 9 comes before 4, 7 because 9 >
    // 7, and 9 alone comes before 2, 9.
    return std::lexicographical_compare(a.members.rbegin(), a.members.rend(), b.members.rbegin(), b.members.rend(),
                                        [](uint32_t x, uint32_t y) { return x > y; });
}

// Start and end add one distance each, so close and near lie between 0 and 2. The score is cleared
// before the checks, so a failed lookup still leaves defined values.
void NoteMatchScoreToNote(NoteMatchScore* score, int32_t track, const float thresholds[2], uint32_t a, uint32_t b) {
    *score = {};
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    const DLNote* first = MemberNote(static_cast<uint32_t>(resolved), a);
    const DLNote* second = MemberNote(static_cast<uint32_t>(resolved), b);
    if (first == nullptr || second == nullptr) return;
    CountDistance(score, std::fabs(first->sortedStart - second->sortedStart), thresholds);
    CountDistance(score, std::fabs(first->sortedEnd - second->sortedEnd), thresholds);
}

void NoteMatchScoreToElement(NoteMatchScore* score, int32_t track, const float thresholds[2], float elementStart,
                             float elementEnd, uint32_t noteIndex) {
    *score = {};
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    const DLNote* note = MemberNote(static_cast<uint32_t>(resolved), noteIndex);
    if (note == nullptr) return;
    CountDistance(score, std::fabs(elementStart - note->sortedStart), thresholds);
    // The weight makes ends four times as forgiving as starts: with a first threshold of 0.06, an
    // end that is 0.2 off counts as 0.05 and is close, while a start that is 0.2 off is not.
    CountDistance(score, 0.25f * std::fabs(elementEnd - note->sortedEnd), thresholds);
}

// The total decides only between equal counts: 2 close with total 0.09 beats 1 close with total
// 0.01. Equal scores give false both ways round.
bool NoteMatchScoreBetter(const NoteMatchScore& a, const NoteMatchScore& b) {
    if (a.close != b.close) return a.close > b.close;
    if (a.near != b.near) return a.near > b.near;
    return a.total < b.total;
}
