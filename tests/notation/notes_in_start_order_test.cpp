// Notes in order of placement start: all notes of a track or the entries of a note set, equal starts in
// their list order, and the notes a running input recording appended kept behind in their own order
// when the caller limits the order to the notes the recording started from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "document/analysis/input_activity.h"
#include "document/notes/note_set.h"
#include "document/notes/notes_in_start_order.h"
#include "document/track_fixture.h"

namespace {

class NotesInStartOrderTest : public TrackTableFixture {
protected:
    void TearDown() override {
        InputRecordingFirstNote = -1;
        TrackTableFixture::TearDown();
    }
    static std::vector<uint32_t> Order(int32_t track, bool limit, const NoteSet* set) {
        uint32_t count = 0;
        uint32_t* indexes = NotesInStartOrder(track, true, limit, set, &count);
        std::vector<uint32_t> order(indexes, indexes + count);
        std::free(indexes);
        return order;
    }
};

}  // namespace

TEST_F(NotesInStartOrderTest, StartsOrderTheNotesAndEqualStartsKeepTheirPlace) {
    FixtureTrack table;
    table.notes = {{2.0f, 2.5f}, {0.5f, 1.0f}, {1.0f, 1.2f}, {0.5f, 0.6f}, {3.0f, 3.5f}, {0.1f, 0.2f}};
    const int32_t track = AddTrack(table);
    ASSERT_GE(track, 0);
    EXPECT_EQ(Order(track, true, nullptr), (std::vector<uint32_t>{5, 1, 3, 2, 0, 4}))
        << "the notes are not in start order, equal starts in list order";

    uint32_t members[] = {4, 3, 0, 1};
    NoteSet set{};
    set.indexes = members;
    set.count = 4;
    set.capacity = 4;
    EXPECT_EQ(Order(track, true, &set), (std::vector<uint32_t>{3, 1, 0, 4}))
        << "the set's notes are out of start order, equal starts in set order";

    EXPECT_EQ(Order(99, true, nullptr), std::vector<uint32_t>{}) << "a missing track gave notes";
}

TEST_F(NotesInStartOrderTest, RecordedNotesStayBehindOnlyWhenLimited) {
    FixtureTrack table;
    table.notes = {{2.0f, 2.5f}, {1.0f, 1.5f}, {0.5f, 0.7f}, {0.2f, 0.4f}};
    const int32_t track = AddTrack(table);
    ASSERT_GE(track, 0);
    InputRecordingFirstNote = 2;
    EXPECT_EQ(Order(track, true, nullptr), (std::vector<uint32_t>{1, 0, 2, 3}))
        << "the recorded notes were sorted into the notes the recording started from";
    EXPECT_EQ(Order(track, false, nullptr), (std::vector<uint32_t>{3, 2, 1, 0}))
        << "without the limit every note is in start order";
}
