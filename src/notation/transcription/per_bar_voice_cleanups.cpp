// Per-bar voice clean-ups (see per_bar_voice_cleanups.h). Writes voice and staff bytes of notes of the
// current track and replaces merged items in the list.
#include "notation/transcription/per_bar_voice_cleanups.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/notes/notation_note_sets.h"
#include "document/tracks/track_table.h"
#include "notation/transcription/transcription_internal.h"
#include "notation/transcription/voice_assignment.h"

namespace {

// The list cut into per-bar runs, in list order.
std::vector<ItemSequence> PerBarRuns(const ItemList& list) {
    std::vector<ItemSequence> runs;
    uint32_t endBar = 0;
    for (TrackNoteIndexSet* item : list) {
        // A long item holds its run open: if one ends in bar 2, following items that start in bars
        // 1 and 2 join the run, and one that starts in bar 3 opens the next.
        if (runs.empty() || ItemBar(item) > endBar) {
            runs.emplace_back();
            endBar = 0;
        }
        runs.back().push_back(item);
        // The maximum keeps a short later item from pulling the run's end back.
        endBar = std::max(endBar, ItemEndBar(item));
    }
    return runs;
}

// The merging state of one staff within a run.
struct StaffBatches {
    // Once false it stays false for the run, and the staff's items keep their voices.
    bool valid = true;
    // Set once two items share start and end; without such a pair the staff is left alone.
    bool merged = false;
    // Stands for the whole open batch, whose items all have its end.
    TrackNoteIndexSet* last = nullptr;
    ItemSequence batch;
    std::vector<ItemSequence> closed;
};

}  // namespace

uint32_t ItemEndBar(const TrackNoteIndexSet* item) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->barCount == 0) return 0;
    // The half frame keeps an end just past a bar line in the bar it closes: with a line at 2.0
    // and a half frame of 0.01, an end of 2.005 is tested as 1.995 and stays in that bar.
    const double end = TrackNoteIndexSetEnd(item) - transcription::HalfFrame();
    uint32_t bar = 0;
    while (bar + 1 < record->barCount && DLBarLineTime(bar, -1) < end) ++bar;
    return bar;
}

void DemoteSecondaryVoices(const ItemList& list) {
    const DLTrack* record = DLTrackRecord(-1);
    // With one staff, voice 5 items are still gathered below but never changed.
    const uint32_t staves = record != nullptr ? std::clamp<uint32_t>(record->staffCount, 1, 2) : 1;
    for (const ItemSequence& run : PerBarRuns(list)) {
        bool hasPrimary[2] = {false, false};
        ItemSequence secondary[2];
        for (TrackNoteIndexSet* item : run) {
            const uint8_t voice = TrackNoteIndexSetVoice(item);
            // Reset and free items hold 254 and 255, which the next line would otherwise count as
            // lower-staff voices.
            if (voice >= kVoiceReset) continue;
            const uint32_t staff = voice < 4 ? 0 : 1;
            if (hasPrimary[staff]) continue;
            if (voice == 0 || voice == 4) hasPrimary[staff] = true;
            if (voice == 1 || voice == 5) secondary[staff].push_back(item);
        }
        for (uint32_t staff = 0; staff < staves; ++staff) {
            // Voices 2 and 3 (6 and 7) do not count as primary, so a staff holding only voices 1
            // and 2 still has its voice 1 items freed.
            if (hasPrimary[staff]) continue;
            for (TrackNoteIndexSet* item : secondary[staff]) {
                TrackNoteIndexSetSetSecond(item, staff == 1 ? kStaffMustBeLower : kStaffMustBeUpper);
                TrackNoteIndexSetSetState(item, kVoiceFree, 0);
            }
        }
    }
}

void MergeSameRhythmItems(ItemList* list) {
    std::vector<ItemSequence> merges;  // batches of two or more items, replaced after the walk
    for (const ItemSequence& run : PerBarRuns(*list)) {
        std::map<uint8_t, StaffBatches> staves;
        for (TrackNoteIndexSet* item : run) {
            const uint8_t voice = TrackNoteIndexSetVoice(item);
            // Unvoiced items neither join a batch nor make their staff invalid.
            if (voice == kVoiceReset || voice == kVoiceFree) continue;
            StaffBatches& staff = staves[TrackNoteIndexSetStaff(item)];
            if (!staff.valid) continue;
            const float start = TrackNoteIndexSetStart(item);
            if (staff.last == nullptr) {
                staff.last = item;
                staff.batch.push_back(item);
            } else if (!(start > TrackNoteIndexSetStart(staff.last))) {
                // The ends are compared exactly, so the slightest difference rules out the staff
                // for this run.
                if (TrackNoteIndexSetEnd(item) != TrackNoteIndexSetEnd(staff.last)) {
                    staff.valid = false;
                } else {
                    staff.batch.push_back(item);
                    staff.merged = true;
                }
            } else if (start < TrackNoteIndexSetEnd(staff.last)) {
                // Touching items pass: after an item from 0 to 1, a start at 1 opens a new batch,
                // while a start at 0.5 ends up here.
                staff.valid = false;
            } else {
                staff.closed.push_back(std::move(staff.batch));
                staff.batch = ItemSequence{item};
                staff.last = item;
            }
        }
        for (auto& [staffByte, staff] : staves) {
            if (!staff.valid || !staff.merged) continue;
            // The walk closes a batch only when a later item starts, so the last one is still open
            // here.
            staff.closed.push_back(std::move(staff.batch));
            for (ItemSequence& batch : staff.closed) {
                if (batch.size() == 1) {
                    TrackNoteIndexSetSetState(batch.front(), 0, 0);
                } else if (batch.size() > 1) {
                    merges.push_back(std::move(batch));
                }
            }
        }
    }
    // The runs hold plain pointers to the list's items, so nothing is erased until all runs have
    // been walked. Each merged item gathers its notes before the old items leave the list.
    for (const ItemSequence& batch : merges) {
        std::unique_ptr<TrackNoteIndexSet> merged = NewChordItem();
        for (TrackNoteIndexSet* item : batch) {
            for (const uint32_t note : item->members) TrackNoteIndexSetAdd(merged.get(), note);
        }
        TrackNoteIndexSetSetState(merged.get(), 0, 0);
        for (TrackNoteIndexSet* item : batch) {
            for (auto it = list->begin(); it != list->end(); ++it) {
                if (*it == item) {
                    list->Erase(it);
                    // The iterator is not used again after the erase; the next item is searched
                    // from the beginning.
                    break;
                }
            }
        }
        list->Insert(std::move(merged));
    }
}
