// Building the chord item list of the transcription engine (see chord_item_list.h). Writes the voice,
// staff, bar index, chord link and rest item count of notes of the current track.
#include "notation/transcription/chord_item_list.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "notation/transcription/transcription_internal.h"

using transcription::CurrentNote;
using transcription::RoundedPitchOf;

namespace {

// The notation counts read as signed words: -1 (kNotationNone) marks a note left out, or a chord member.
constexpr int32_t kCountNone = -1;

int32_t ItemCount(const DLNote& note) { return static_cast<int32_t>(note.notationCountA); }
int32_t RestCount(const DLNote& note) { return static_cast<int32_t>(note.notationCountB); }

// The spare word of the current track's note list numbered by a staff byte; 0 for a staff byte that
// numbers no list (such a note's chord is gathered).
uint32_t ListWordOfStaff(uint8_t staff) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || staff >= 2) return 0;
    return record->noteLists[staff].listWord;
}

}  // namespace

std::unique_ptr<TrackNoteIndexSet> NewChordItem() {
    auto item = std::make_unique<TrackNoteIndexSet>();
    TrackNoteIndexSetInit(item.get(), DLCurrentTrack >= 0 ? static_cast<uint32_t>(DLCurrentTrack) : 0u);
    return item;
}

bool NoteHigherPitch(uint32_t a, uint32_t b) { return RoundedPitchOf(a) > RoundedPitchOf(b); }

void PrepareItemList(ItemList* list, NotesByStart::const_iterator first, NotesByStart::const_iterator last,
                     const TranscribeOptions& options) {
    const DLTrack* record = DLTrackRecord(-1);
    const uint32_t barCount = record != nullptr ? record->barCount : 0;
    uint32_t k = 0;
    for (auto it = first; it != last; ++it) {
        DLNote* note = CurrentNote(*it);
        if (note == nullptr) continue;
        note->staff = 0;
        note->voice = kVoiceFree;
        if (RestCount(*note) == kCountNone) note->notationCountB = 0;
        // The search stops at the bar count: a note from the last bar line on lies in no closed bar.
        while (k < barCount && !(DLBarLineTime(k, -1) > note->sortedStart)) ++k;
        note->barIndex = k;
    }
    BuildItemList(list, first, last, options);
}

void BuildItemList(ItemList* list, NotesByStart::const_iterator first, NotesByStart::const_iterator last,
                   const TranscribeOptions& options) {
    const bool split = options.overlapMode == 2;
    const double halfFrame = transcription::HalfFrame();
    // Notes this build already put into an item. Splitting relinks a part's first note as a chord head
    // (rest item count 0), which would otherwise start a second item of the same notes.
    std::unordered_set<uint32_t> placed;
    for (auto it = first; it != last; ++it) {
        const uint32_t i = *it;
        DLNote* head = CurrentNote(i);
        if (head == nullptr || ItemCount(*head) == kCountNone || RestCount(*head) == kCountNone) continue;
        if (placed.count(i) != 0) continue;
        std::unique_ptr<TrackNoteIndexSet> item = NewChordItem();
        TrackNoteIndexSetAdd(item.get(), i);
        if (head->notationLink != -1.0f && ListWordOfStaff(head->staff) == 0) {
            uint32_t ownChord = 0xFFFFFFFFu;
            for (auto next = std::next(it); next != last; ++next) {
                const uint32_t j = *next;
                DLNote* member = CurrentNote(j);
                if (member == nullptr) continue;
                const double overlap = std::min(head->sortedEnd, member->sortedEnd) -
                                       std::max(head->sortedStart, member->sortedStart);
                if (overlap <= halfFrame) break;
                if (member->notationLink != static_cast<float>(i)) continue;
                if (member->staff == head->staff) {
                    TrackNoteIndexSetAdd(item.get(), j);
                    member->notationCountB = kNotationNone;
                } else if (ownChord == 0xFFFFFFFFu) {
                    ownChord = j;
                    member->notationLink = static_cast<float>(j);
                } else {
                    member->notationLink = static_cast<float>(ownChord);
                }
            }
        }
        placed.insert(item->members.begin(), item->members.end());
        SplitItemByPitch(list, std::move(item), split);
    }
}

void SplitItemByPitch(ItemList* list, std::unique_ptr<TrackNoteIndexSet> item, bool split) {
    if (!split) {
        list->Insert(std::move(item));
        return;
    }
    std::vector<uint32_t> notes(item->members.begin(), item->members.end());
    std::stable_sort(notes.begin(), notes.end(), NoteHigherPitch);
    std::unique_ptr<TrackNoteIndexSet> current;
    for (const uint32_t index : notes) {
        if (current != nullptr && (TrackNoteIndexSetCount(current.get()) >= 2 ||
                                   RoundedPitchOf(index) + 12 < static_cast<int32_t>(TrackNoteIndexSetPitch(current.get())))) {
            list->Insert(std::move(current));
        }
        if (current == nullptr) current = NewChordItem();
        TrackNoteIndexSetAdd(current.get(), index);
    }
    if (current != nullptr) list->Insert(std::move(current));
}
