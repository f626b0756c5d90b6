// One seeded random run of the range edits on the fixture track: opening time, inserting bars,
// stretching, deleting, reversing, splitting, copying, moving, adding and transposing, in random order
// and at random times, with the invariants of the range edits checked after every step.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/timing/bar_ranges.h"
#include "document/timing/inserted_time.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_time_split.h"
#include "document/notes/note_set_transpose.h"
#include "document/selection/range_copy.h"
#include "document/selection/range_delete.h"
#include "document/selection/range_reverse.h"
#include "document/selection/range_stretch.h"
#include "document/timing/time_shifting.h"
#include "range_edit_fixture.h"

namespace {

using RangeEditRandomRun = RangeEditFixture;

// Sets A and B are read through the fixture's pointers at every step, so the run also depends on
// both sets outliving all the edits.
TEST_F(RangeEditRandomRun, EveryStepKeepsSetsAndBarLinesSound) {
    const int32_t other = AddTrack(FixtureTrack{});
    ASSERT_GE(other, 0);
    // The fixed seed makes a run repeatable with one standard library, but the distributions may
    // give other values with another. Adding or removing a draw changes all the steps after it.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<float> time(0.0f, 12.0f);
    std::uniform_real_distribution<float> length(0.1f, 3.0f);
    std::uniform_int_distribution<int> operation(0, 11);
    std::uniform_int_distribution<uint32_t> bar(0, 5);
    for (int step = 0; step < 80; ++step) {
        const int op = operation(random);
        SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(op));
        const float start = time(random);
        const float end = start + length(random);
        NoteSet* range = SetOf(track, {});
        range->start = start;
        range->end = end;
        // The id is kept because the edit may change or remove the set; the cleanup after the
        // switch goes by id, not by pointer.
        const uint32_t rangeId = range->id;
        const uint32_t first = bar(random);
        // The guard lives to the end of the loop body, so the edit, the cleanup and the check
        // share one lock.
        EditLockGuard lock;
        switch (op) {
            case 0: DLShiftTime(track, start, end - start); break;
            case 1: BarRangeInsert(track, first, first + 1); break;
            // The new end lies 0.1 to 3 s after the start, so the range may shrink or grow but
            // never turns over.
            case 2: TimeRangeStretchEnd(rangeId, start + length(random)); break;
            case 3: TimeRangeStretchStart(rangeId, time(random)); break;
            case 4: TimeRangeDelete(rangeId, false); break;
            case 5: TimeRangeReverse(rangeId); break;
            case 6: {
                const uint32_t collected = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0,
                                                                     false, false, false, false, nullptr, 0, start,
                                                                     end);
                NoteSetSplitAtTime(NoteSetFind(collected), step % 2 == 0, true, nullptr, nullptr, (start + end) / 2.0f);
                NoteSetRemove(collected);
                break;
            }
            // Even steps copy the range and odd steps move it.
            case 7: TimeRangeCopyTo(rangeId, -1, step % 2 == 0, time(random)); break;
            case 8: {
                const uint32_t copies = NoteSetCopyTo(setB->id, step % 3 == 0 ? other : -1, step % 2 == 0, true, true,
                                                      time(random));
                // The set made by the copy is dropped so that sets do not pile up over the 80
                // steps.
                if (copies != kNoteSetNoId) NoteSetRemove(copies);
                break;
            }
            case 9: {
                // Earlier deletions may have emptied the list, and then there is no note 0 to add.
                // This leaves only the switch, so the cleanup and check still run.
                if (DLTracks[track].noteLists[0].count == 0) break;
                const uint32_t copies = BarRangeAddNote(track, 0, track, first, first + 2);
                if (copies != kNoteSetNoId) NoteSetRemove(copies);
                break;
            }
            case 10: NoteSetTranspose(setA->id, 1.0f); break;
            default: BarRangeStretchDuration(track, first, first + 1, true, length(random)); break;
        }
        NoteSetRemove(rangeId);
        // The check ends by remembering the current bodies, so each step is compared with the
        // state just before it.
        ExpectInvariants();
        // Stopping at the first failure keeps the trace on the step that broke a rule, without
        // follow-on errors.
        if (HasFailure()) break;
    }
}

}  // namespace
