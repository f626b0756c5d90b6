// Joining the two halves of a sound that an analysis seam cut: a note ending on the seam frame takes
// over the note starting there when both are pitched (or both percussion) and within a semitone;
// anything else stays apart. Also the seams of a sectioned run, found from its section table.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "document/analysis/frame_ranges.h"
#include "document/notes/seam_note_joining.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/input_feed.h"
#include "engine/fepping/run_settings.h"
#include "engine/fepping/section_plan.h"
#include "track_fixture.h"

namespace {

class SeamJoin : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        savedBlockFrames = DLBlockFrames;
        DLBlockFrames = 32;
    }
    void TearDown() override {
        DLBlockFrames = savedBlockFrames;
        DLSectionCount = 0;
        AnalysisStartFrame = 0;
        TrackTableFixture::TearDown();
    }
    uint32_t savedBlockFrames = 32;
};

}  // namespace

TEST_F(SeamJoin, JoinsOnlyTheHalvesOfOneSound) {
    // Time step 0.01 s: the note before the seam covers frames [0, 20), so it ends one past seam frame 19.
    struct Row {
        const char* name;
        FixtureNote after;  // the note that starts near the seam
        bool beforeNoJoin;  // the note before the seam is kept out of joining
        bool joined;
    };
    const Row kRows[] = {
        {"same sound across the seam", {0.19f, 0.30f, true, 0, 11, false, 225.0f}, false, true},
        {"two semitones apart", {0.19f, 0.30f, true, 0, 11, false, 247.0f}, false, false},
        {"percussion after a pitched note", {0.19f, 0.30f, true, 0, 11, true, 220.0f}, false, false},
        {"starts two frames after the seam", {0.21f, 0.32f, true, 0, 11, false, 220.0f}, false, false},
        {"note kept out of joining", {0.19f, 0.30f, true, 0, 11, false, 220.0f}, true, false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        FixtureTrack table;
        table.notes = {{0.0f, 0.20f, true, 0, 20, false, 220.0f}, row.after, {0.50f, 0.60f, true, 0, 10, false, 220.0f}};
        const int32_t track = AddTrack(table);
        ASSERT_GE(track, 0);
        if (row.beforeNoJoin) NoteAt(track, 0).part.body->flags |= kNoteDataNoJoin;
        uint32_t counter = 5;
        const uint32_t joins = DLJoinNotesAtFrame(19, &counter, 1, 1);
        EXPECT_EQ(joins, row.joined ? 1u : 0u) << "the seam was joined wrongly";
        EXPECT_EQ(counter, 5u + joins) << "the join counter did not grow by the joins made";
        ASSERT_EQ(DLTracks[track].noteLists[0].count, row.joined ? 2u : 3u) << "wrong number of notes after the seam";
        EXPECT_FLOAT_EQ(NoteAt(track, row.joined ? 1 : 2).start, 0.50f) << "the note away from the seam moved";
        if (!row.joined) continue;
        const DLNote& note = NoteAt(track, 0);
        const DLNoteData* body = note.part.body;
        EXPECT_EQ(NoteDataFrameCount(body), 30) << "the joined body does not run to the later note's end";
        EXPECT_NEAR(note.end, 0.30f, 1e-5f) << "the joined note's end did not follow its body";
        EXPECT_NEAR(note.placementEnd, 0.30f, 1e-5f) << "the joined note's placement end was left behind";
        EXPECT_FLOAT_EQ(body->pitch[5], 220.0f) << "the frames before the seam lost their own pitch";
        EXPECT_FLOAT_EQ(body->pitch[25], 225.0f) << "the frames after the seam are not the later note's";
    }
}

TEST_F(SeamJoin, RunSeamsLieHalfABlockBeforeEachSectionEnd) {
    // Sections [0, 3) and [2, 5) of 32-frame blocks meet at frame 32 x 3 - 16 = 80 of the run; the run
    // starts 10 frames into the track, so the seam is track frame 90.
    FixtureTrack table;
    table.notes = {{0.0f, 0.91f, true, 0, 91, false, 330.0f}, {0.90f, 1.20f, true, 0, 30, false, 330.0f}};
    const int32_t track = AddTrack(table);
    ASSERT_GE(track, 0);
    AnalysisStartFrame = 10;
    DLSectionCount = 2;
    DLSections[0] = {0, 3, 3, 3, 0, 0.0f, 0.0f};
    DLSections[1] = {2, 5, 5, 5, 0, 0.0f, 0.0f};
    DLRunSettings run;
    run.blockFrames = 32;
    DLJoinSectionSeams(run);
    ASSERT_EQ(DLTracks[track].noteLists[0].count, 1u) << "a sound crossing a section seam stayed two notes";
    EXPECT_NEAR(NoteAt(track, 0).end, 1.20f, 1e-5f) << "the joined note does not end where the sound ends";

    DLSectionCount = 1;  // one section has no seam: nothing is joined
    ResetTable();
    const int32_t single = AddTrack(table);
    DLJoinSectionSeams(run);
    EXPECT_EQ(DLTracks[single].noteLists[0].count, 2u) << "a run of one section joined notes";
}

TEST_F(SeamJoin, TheListOrderOfNotesOnTheSeamFrameDoesNotDecide) {
    // The sections store their notes in whatever order their workers finish, so notes starting on the
    // seam frame come in any order. Seam frame 19: E ends one past it, S is the earlier section's own
    // one-frame note on the seam, L the later section's note from the seam on.
    const FixtureNote e{0.0f, 0.20f, true, 0, 20, false, 220.0f};
    const FixtureNote s{0.19f, 0.20f, true, 0, 1, false, 221.0f};
    const FixtureNote l{0.19f, 0.30f, true, 0, 11, false, 222.0f};
    struct Row {
        const char* name;
        std::vector<FixtureNote> notes;  // in list order
        std::vector<float> ends;         // the notes left, by start then end
    };
    const Row kRows[] = {
        {"the seam's one-frame note listed first", {e, s, l}, {0.30f, 0.20f}},
        {"the later section's note listed first", {e, l, s}, {0.30f, 0.20f}},
        {"a one-frame note alone, listed first", {s, l}, {0.30f}},
        {"a one-frame note alone, listed last", {l, s}, {0.30f}},
        {"percussion, one-frame note first",
         {{0.0f, 0.20f, true, 0, 20, true, 220.0f}, {0.19f, 0.20f, true, 0, 1, true, 220.0f}, {0.19f, 0.30f, true, 0, 11, true, 220.0f}},
         {0.30f, 0.20f}},
        {"percussion, later section's note first",
         {{0.0f, 0.20f, true, 0, 20, true, 220.0f}, {0.19f, 0.30f, true, 0, 11, true, 220.0f}, {0.19f, 0.20f, true, 0, 1, true, 220.0f}},
         {0.30f, 0.20f}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        FixtureTrack table;
        table.notes = row.notes;
        const int32_t track = AddTrack(table);
        ASSERT_GE(track, 0);
        DLJoinNotesAtFrame(19, nullptr, 1, 1);
        const DLNoteList& list = DLTracks[track].noteLists[0];
        std::vector<std::pair<float, float>> left;
        for (uint32_t i = 0; i < list.count; ++i) left.emplace_back(list.notes[i].start, list.notes[i].end);
        std::sort(left.begin(), left.end());
        ASSERT_EQ(left.size(), row.ends.size()) << "the seam left a different number of notes";
        for (size_t i = 0; i < left.size(); ++i) {
            EXPECT_NEAR(left[i].second, row.ends[i], 1e-5f) << "note " << i << " ends elsewhere";
        }
    }
}
