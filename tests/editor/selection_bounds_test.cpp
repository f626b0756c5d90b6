// The time extent of a set of notes as the drags and the transpose keys read it (empty sets, the set's
// own range limiting it), and the kept copies of the selection that a rubber band puts back.
#include <gtest/gtest.h>

#include <vector>

#include "../document/note_set_fixture.h"
#include "editor/notes/selection_bounds_and_copies.h"
#include "render/note_effect_tail.h"

namespace {

// Checks how the time extent of chosen notes is worked out and how a kept selection survives being
// emptied. The extent cases set a range on a set and read back its start and end. The copy test
// works on the shared selection set, where save, change and restore must run in that order.
class SelectionBounds : public NoteSetFixture {};

TEST_F(SelectionBounds, TheExtentIsTheNotesSpanWithinTheSetsRange) {
    const int32_t t = AddTrack(BodilessTrack({1.0f, 2.0f, 5.0f}, 1.0f));
    struct Case {
        std::vector<uint32_t> notes;
        float rangeStart;
        float rangeEnd;
        float start;
        float end;
    };
    // A note lasts 1 s, so notes 0 and 1 span 1 to 3 and note 2 spans 5 to 6. A range of -1 to -1
    // sets no limit, and a range wider than the notes does not stretch the extent.
    const Case cases[] = {
        {{}, 0.0f, 10.0f, -1.0f, -1.0f},
        {{0, 1}, -1.0f, -1.0f, 1.0f, 3.0f},
        {{0, 1, 2}, 1.5f, 5.5f, 1.5f, 5.5f},
        {{2}, 0.0f, 10.0f, 5.0f, 6.0f},
    };
    for (const Case& c : cases) {
        NoteSet* set = SetOf(t, c.notes);
        set->start = c.rangeStart;
        set->end = c.rangeEnd;
        float start = 0.0f;
        float end = 0.0f;
        SelectionTimeBounds(&start, &end, false, set);
        EXPECT_FLOAT_EQ(start, c.start) << c.notes.size() << " notes, range " << c.rangeStart << ".." << c.rangeEnd;
        EXPECT_FLOAT_EQ(end, c.end) << c.notes.size() << " notes, range " << c.rangeStart << ".." << c.rangeEnd;
    }
}

TEST_F(SelectionBounds, KeptIndexesAndTimeRangeComeBack) {
    AddTrack(BodilessTrack({1.0f, 2.0f, 5.0f}, 1.0f));
    // The indexes are out of order, 2 before 0, so the restore must keep the list's order.
    NoteSelectionSet->indexes[0] = 2;
    NoteSelectionSet->indexes[1] = 0;
    NoteSelectionSet->count = 2;
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 6.0f;
    SaveSelectionIndexes(true);
    SaveTimeSelection(true);
    NoteSelectionSet->count = 0;
    RestoreSelectionIndexes();
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{2, 0})) << "the kept indexes did not come back";
    EXPECT_FLOAT_EQ(SavedTimeSelection[1], 6.0f);
    SaveSelectionIndexes(false);
    SaveTimeSelection(false);
    NoteSelectionSet->count = 0;
    RestoreSelectionIndexes();
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "a dropped copy must restore nothing";
    EXPECT_FLOAT_EQ(SavedTimeSelection[0], -1.0f);
}

}  // namespace
