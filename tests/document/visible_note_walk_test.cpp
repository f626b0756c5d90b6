// Walking to the next and previous visible note past hidden notes and notes on hidden layers, at both
// ends of the list; and the formant scaling of a body after an edit.
#include <gtest/gtest.h>

#include "document/notes/note_body_upkeep.h"
#include "document/notes/note_record.h"
#include "document/notes/visible_note_walk.h"
#include "document/tracks/layer_record.h"
#include "track_fixture.h"

namespace {

// Small fixture tracks and bodies are built by hand, run through the walk and the formant scaling,
// and compared with fixed results. In the walk, the start index itself counts when its note is
// visible. A forward walk that finds nothing gives the note count, and a backward one gives -1.
// The formant test stands apart and uses no track.
class VisibleNoteWalk : public TrackTableFixture {};

}  // namespace

TEST_F(VisibleNoteWalk, SkipsHiddenNotesAndHiddenLayers) {
    FixtureTrack table;
    table.layers = {FixtureLayer{0, 0}, FixtureLayer{5, kLayerHidden}};
    table.notes = {FixtureNote{0.0f, 1.0f}, FixtureNote{1.0f, 2.0f}, FixtureNote{2.0f, 3.0f},
                   FixtureNote{3.0f, 4.0f}, FixtureNote{4.0f, 5.0f}};
    table.notes[1].flags = kNoteHidden;
    table.notes[2].layerId = 5;
    table.notes[4].flags = kNoteHidden;
    const int32_t track = AddTrack(table);
    struct Row {
        uint32_t from;
        uint32_t next;
        int32_t previous;
    };
    // Notes 0 and 3 are the visible ones: 1 and 4 are hidden and 2 lies on hidden layer 5. From 1
    // the walk forward passes 1 and 2 to reach 3, and back it reaches 0. Starts 4 and 9 give 5,
    // the note count, going forward.
    const Row rows[] = {{0, 0, 0}, {1, 3, 0}, {2, 3, 0}, {3, 3, 3}, {4, 5, 3}, {9, 5, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "from " << row.from);
        EXPECT_EQ(NextVisibleNote(track, row.from), row.next) << "wrong next visible note";
        EXPECT_EQ(NextVisibleNoteCurrent(row.from), row.next) << "wrong next visible note on the current track";
        EXPECT_EQ(PrevVisibleNote(track, static_cast<int32_t>(row.from)), row.previous)
            << "wrong previous visible note";
    }
    EXPECT_EQ(PrevVisibleNoteCurrent(-1), -1) << "a negative start has no previous note";
    NoteAt(track, 0).flags = kNoteHidden;
    EXPECT_EQ(PrevVisibleNote(track, 2), -1) << "no visible note before index 3 must give -1";
    EXPECT_EQ(NextVisibleNote(99, 0), 0u) << "an invalid track has no notes";
}

TEST(NoteDataScaleFormant, DividesPitchedFormantsOnly) {
    BodyPtr pitched = MakeBody(4, {1}, false, 0.01f, 300.0f);
    NoteDataScaleFormant(pitched.get(), 2.0f);
    EXPECT_FLOAT_EQ(pitched->formant[3], 150.0f) << "the formant was not divided";
    NoteDataScaleFormant(pitched.get(), 1.0f);
    EXPECT_FLOAT_EQ(pitched->formant[3], 150.0f) << "a divisor of 1 must change nothing";
    BodyPtr percussion = MakeBody(4, {1}, true, 0.01f, 300.0f);
    NoteDataScaleFormant(percussion.get(), 2.0f);
    EXPECT_FLOAT_EQ(percussion->formant[0], 300.0f) << "a percussion body's formant must stay";
    // Nothing is checked afterwards: the call passes by returning without a crash on a null body.
    NoteDataScaleFormant(nullptr, 2.0f);
}
