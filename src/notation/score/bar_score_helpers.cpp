// Bar-line helpers of the notation code (see bar_score_helpers.h). They read the current track's bar
// lines and notes and the score layout singleton; nothing is changed except the caller's outputs.
// Main thread.
#include "notation/score/bar_score_helpers.h"

#include <algorithm>

#include "document/timing/bar_lines.h"
#include "document/notes/note_value.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/score/score_layout.h"

namespace {

// Voices above this are the notation code's marks for unassigned notes.
constexpr uint8_t kVoiceLimit = 4;

// Entries of one notation list that count: none for a missing list or an all-ones count.
uint32_t UsedEntries(const NoteValue* entries, uint32_t count, uint32_t size) {
    // The all-ones count has to be caught before the minimum is taken, which would otherwise turn
    // it into a full list.
    if (entries == nullptr || count == kNotationNone) return 0;
    return std::min(count, size);
}

void CollectFromList(const NoteValue* entries, uint32_t used, uint32_t bar, uint32_t noteIndex, uint8_t list,
                     std::vector<BarNotationRef>* refs) {
    for (uint32_t e = 0; e < used; ++e) {
        // The reference holds the entry's position in the note's own list, not a running number of
        // the matches.
        if (entries[e].bar == bar) refs->push_back(BarNotationRef{noteIndex, e, list});
    }
}

}  // namespace

uint32_t DLBarLineInsideRange(ToleranceFloat start, ToleranceFloat end, float* time) {
    const DLTrack* record = TrackWithBars(-1);
    if (record == nullptr) return 0;
    for (uint32_t i = 0; i < record->barCount; ++i) {
        const float line = record->tables->barLineTimes[i];
        // Both ends are exclusive within their tolerance: with lines at 0.0, 2.0 and 4.0, a range
        // from 2.0 to 5.0 gives 4.0.
        if (start < line && end > line) {
            if (time != nullptr) *time = line;
            return 1;
        }
    }
    return 0;
}

int32_t BarCacheLastBarIndex(const BarCache* cache) {
    if (cache == nullptr || cache->covered != 0) return -1;
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return -1;
    // The count is made signed before the subtraction, so a track without bars gives -1.
    return static_cast<int32_t>(record->barCount) - 1;
}

uint32_t DLLastNoteMatchesTimes(ToleranceFloat a, ToleranceFloat b) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->noteLists[0].count == 0) return 0;
    // This is the last note by list position, which need not be the one that ends latest. The zero
    // count was turned away above, so the index cannot wrap.
    const DLNote& last = record->noteLists[0].notes[record->noteLists[0].count - 1];
    return (a == last.sortedStart || b == last.sortedEnd) ? 1 : 0;
}

// References come out note by note, list A before list B, and are added behind whatever *refs
// already holds.
void CollectBarNotationEntries(uint32_t bar, int32_t track, std::vector<BarNotationRef>* refs) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0 || refs == nullptr) return;
    const DLNoteList& list = DLTracks[resolved].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (!DLNoteIsVisible(&note, resolved, false, false)) continue;
        CollectFromList(note.notationA, UsedEntries(note.notationA, note.notationCountA, kNotationEntriesA), bar, i,
                        0, refs);
        CollectFromList(note.notationB, UsedEntries(note.notationB, note.notationCountB, kNotationEntriesB), bar, i,
                        1, refs);
    }
}

bool ScoreLayoutBarComplete(uint32_t bar, const uint32_t voiceCounts[2]) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return false;
    // The zero count is tested first because barCount - 1 would wrap; any bar of a track without
    // bars counts as complete.
    if (record->barCount == 0 || bar == record->barCount - 1) return true;
    const BarFragment* fragment = ScoreLayout::Instance().Fragment(bar);
    // Kept between 1 and 2: a track with no lists is treated as one staff, and voiceCounts has
    // only two entries.
    const uint32_t staffs = std::min<uint32_t>(std::max<uint8_t>(record->listCount, 1), 2);
    for (uint32_t staff = 0; staff < staffs; ++staff) {
        if (voiceCounts[staff] == 0) {
            if (bar >= record->barCount) return false;
            continue;
        }
        for (uint32_t voice = 0; voice < voiceCounts[staff]; ++voice) {
            // Tested inside the voice loop because a staff without voices needs no fragment to
            // pass.
            if (fragment == nullptr) return false;
            const INotation* last =
                fragment->Elements().LastOfVoice(static_cast<uint8_t>(staff), static_cast<uint8_t>(voice));
            if (last == nullptr || !last->IsNote()) return false;
        }
    }
    return true;
}

void ScoreLayoutNextCompleteBar(uint32_t* bar) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || bar == nullptr) return;
    uint32_t voiceCounts[2] = {0, 0};
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (note.voice >= kVoiceLimit) continue;
        // Every staff above 0 is counted in the second entry, which keeps the index inside the
        // array.
        const uint32_t staff = note.staff > 0 ? 1 : 0;
        // The count follows the highest voice, not how many are used: a staff with notes only in
        // voice 2 gets 3, so ScoreLayoutBarComplete then also asks for voices 0 and 1.
        voiceCounts[staff] = std::max<uint32_t>(voiceCounts[staff], note.voice + 1u);
    }
    // Falls back to 0 without bars, so the subtraction cannot wrap and *bar ends at 0. The search
    // stops at the last bar without testing it.
    const uint32_t lastBar = record->barCount > 0 ? record->barCount - 1 : 0;
    while (*bar < lastBar && !ScoreLayoutBarComplete(*bar, voiceCounts)) ++*bar;
    // Only a *bar that was already past the last bar on entry is pulled back here; the loop itself
    // cannot overshoot.
    if (*bar > lastBar) *bar = lastBar;
}
