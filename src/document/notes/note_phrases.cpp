// Melodic phrases and the note lookups of the harmony analysis (see note_phrases.h). Main thread.
#include "document/notes/note_phrases.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <numeric>

#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"

namespace {

// Groups the notes of a track into melodic lines and answers which line or chord candidate holds a
// given note. Building is a greedy single pass: eligible notes are sorted by end time, and each is
// appended to the nearest open phrase or opens one. The lookups work on the shared phrase and
// chord-group tables, so their answers match the notes only while those tables do. Selecting a
// chord or phrase goes through these lookups and then adds the members to the shared selection
// set.
constexpr uint8_t kPhraseInUse = 0;

// The cast truncates toward zero after the half is added, so 59.5 gives 60 and 60.4 gives 60.
int32_t RoundedPitch(const DLNote& note) { return static_cast<int32_t>(note.part.pitch + 0.5f); }

bool MayJoinPhrase(const DLNote& note, int32_t track) {
    return note.placementEnd - note.placementStart >= kPhraseShortestNote &&
           DLNoteIsVisible(&note, track, false, false) && !DLNoteIsPercussion(&note);
}

uint16_t ClassesOf(const DLNoteList& list, const NotePhrase& phrase) {
    uint16_t mask = 0;
    for (uint32_t k = 0; k < phrase.count; ++k) {
        // The second modulo keeps the shift in 0..11 for negative pitches: -1 % 12 is -1, which
        // becomes 11 here. Shifting by a negative amount would be undefined.
        mask |= static_cast<uint16_t>(1u << (((RoundedPitch(list.notes[phrase.notes[k]]) % 12) + 12) % 12));
    }
    return mask;
}

bool GroupHolds(const NoteChordGroup& group, uint32_t note) {
    return std::find(group.members, group.members + group.memberCount, note) != group.members + group.memberCount;
}

}  // namespace

std::vector<NotePhrase> BuildNotePhrases(int32_t track) {
    std::vector<NotePhrase> kept;
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return kept;
    const DLNoteList& list = record->noteLists[0];
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < list.count; ++i) {
        if (MayJoinPhrase(list.notes[i], track)) order.push_back(i);
    }
    // End-time order is what lets the loop below retire phrases for good, since no later note ends
    // earlier. Full ties keep list order because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [&list](uint32_t a, uint32_t b) {
        const DLNote& x = list.notes[a];
        const DLNote& y = list.notes[b];
        if (x.placementEnd != y.placementEnd) return x.placementEnd < y.placementEnd;
        return x.placementStart < y.placementStart;
    });
    // A phrase whose last note ended this long before a note's end can take no later note.
    float longest = 0.0f;
    for (uint32_t i : order) longest = std::max(longest, list.notes[i].placementEnd - list.notes[i].placementStart);
    // With a longest note of 2.0 s, reach is 2.4 s. A note ending at 10.0 s starts at 8.0 s or
    // later, so a phrase whose last note ended before 7.6 s is past the 0.4 s gap for it and its
    // successors.
    const float reach = longest + kPhraseLongestGap;
    std::vector<NotePhrase> phrases;
    std::vector<size_t> open;
    for (uint32_t i : order) {
        const DLNote& note = list.notes[i];
        std::erase_if(open, [&](size_t p) {
            return list.notes[phrases[p].notes[phrases[p].count - 1]].placementEnd < note.placementEnd - reach;
        });
        // An index one past the end means that no phrase fits. Starting bestStep at 8 with a
        // strict comparison admits steps up to 7, and on equal steps the phrase opened first wins.
        size_t best = phrases.size();
        int32_t bestStep = kPhraseLargestStep + 1;
        for (size_t p : open) {
            const DLNote& last = list.notes[phrases[p].notes[phrases[p].count - 1]];
            // For a last note from 1.0 to 2.0 s the overlap is 0.25 s, so starts from 1.75 to 2.4
            // s are accepted.
            const float overlapAllowed = (last.placementEnd - last.placementStart) * kPhraseLegato;
            if (note.placementStart < last.placementEnd - overlapAllowed ||
                note.placementStart - last.placementEnd > kPhraseLongestGap) {
                continue;
            }
            const int32_t step = std::abs(RoundedPitch(note) - RoundedPitch(last));
            if (step < bestStep) {
                bestStep = step;
                best = p;
            }
        }
        if (best == phrases.size()) {
            phrases.push_back(NotePhrase{});
            phrases.back().state = kPhraseInUse;
            // best still equals the size before the push, which is now the index of the new
            // phrase. Indexes are kept because growing the vector would invalidate pointers; for
            // the same reason the reference below is taken after the push.
            open.push_back(best);
        }
        NotePhrase& phrase = phrases[best];
        phrase.notes[phrase.count++] = i;
        // Closing a full phrase keeps the next append inside the fixed notes array.
        if (phrase.count == kPhraseMaxNotes) open.erase(std::find(open.begin(), open.end(), best));
    }
    for (const NotePhrase& phrase : phrases) {
        // Octaves count once, so a line moving between C and E in several registers has two
        // classes and is dropped.
        if (std::popcount(ClassesOf(list, phrase)) > 2) kept.push_back(phrase);
    }
    return kept;
}

uint32_t ChordGroupsOfNote(uint32_t note, uint32_t* groups) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || note >= record->noteLists[0].count || groups == nullptr) return 0;
    const float end = record->noteLists[0].notes[note].placementEnd;
    const std::vector<NoteChordGroup>& table = NoteChordGroupTable;
    // The search finds the first candidate starting at or after the note's end, which requires the
    // table to be sorted by start. With place 20 the window covers indexes 4 to 35; near the
    // table's ends it is cut short.
    const size_t place = static_cast<size_t>(
        std::upper_bound(table.begin(), table.end(), end, [](float t, const NoteChordGroup& g) { return t <= g.start; }) -
        table.begin());
    const size_t first = place > kPhraseCandidateSearch ? place - kPhraseCandidateSearch : 0;
    const size_t last = std::min(table.size(), place + kPhraseCandidateSearch);
    uint32_t count = 0;
    for (size_t g = first; g < last && count < kChordMaxMembers; ++g) {
        if (GroupHolds(table[g], note)) groups[count++] = static_cast<uint32_t>(g);
    }
    return count;
}

int32_t PhraseOfNote(uint32_t note) {
    for (size_t p = 0; p < NotePhraseTable.size(); ++p) {
        const NotePhrase& phrase = NotePhraseTable[p];
        // Entries in state 255 are passed over but still occupy an index, so the returned position
        // stays valid for the whole table.
        if (phrase.state == 255) continue;
        if (std::find(phrase.notes, phrase.notes + phrase.count, note) != phrase.notes + phrase.count) {
            return static_cast<int32_t>(p);
        }
    }
    return -1;
}

uint32_t SelectChordOrPhraseOfNote(uint32_t note, bool phrase) {
    if (DLCurrentTrack < 0 || NoteSelectionSet == nullptr) return 0;
    const uint32_t track = static_cast<uint32_t>(DLCurrentTrack);
    uint32_t added = 0;
    if (phrase) {
        const int32_t p = PhraseOfNote(note);
        if (p < 0) return 0;
        const NotePhrase& found = NotePhraseTable[static_cast<size_t>(p)];
        for (uint32_t k = 0; k < found.count; ++k) added += NoteSetAddNote(NoteSelectionSet, track, found.notes[k], true, nullptr);
        return added;
    }
    uint32_t groups[kChordMaxMembers] = {};
    if (ChordGroupsOfNote(note, groups) == 0) return 0;
    // The candidates are written in ascending table order, so groups[0] is the earliest one in the
    // window that holds the note.
    const NoteChordGroup& group = NoteChordGroupTable[groups[0]];
    for (uint32_t m = 0; m < group.memberCount; ++m) {
        added += NoteSetAddNote(NoteSelectionSet, track, group.members[m], true, nullptr);
    }
    return added;
}
