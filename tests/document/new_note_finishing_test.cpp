// Finishing notes the analysis appended: sequence numbers handed out once and strictly increasing, new
// bodies settled from the index on, finishing from the note count touching no note; and trimming a
// note's quiet tail with its onset skip, measuring window and minimum length.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/analysis/analysis_onsets.h"
#include "document/selection/edit_lock.h"
#include "engine/fepping/new_note_finishing.h"
#include "engine/fepping/quiet_tail_trim.h"
#include "engine/analysis/analysis_support.h"
#include "engine/fepping/run_settings.h"
#include "track_fixture.h"

namespace {

// Puts notes with known amplitudes on a current track, runs DLFinaliseNewNotes or the quiet tail
// trimming on them, and reads flags, sequence numbers, frame counts and end times back from the
// bodies and notes. The onset list is global and shapes what finishing does, so it is emptied
// before each finishing test. New notes need their flag set after AddTrack, since the bodies do
// not exist earlier. The direct trim call runs with the edit lock held, and the lock is released
// before the results are checked.
class NewNoteFinishing : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        AnalysisOnsetList.clear();
    }
    // A current track of `count` new notes of 20 frames, each with a steady level.
    int32_t AddNewNotes(uint32_t count) {
        FixtureTrack table;
        for (uint32_t i = 0; i < count; ++i) {
            // Notes start 0.3 s apart and last 0.2 s, so note 1 covers 0.3 to 0.5 s and a gap of
            // 0.1 s separates neighbours.
            FixtureNote row{0.3f * i, 0.3f * i + 0.2f};
            row.frames = 20;
            table.notes.push_back(row);
        }
        const int32_t index = AddTrack(table, true);
        for (uint32_t i = 0; i < count; ++i) {
            DLNoteData* body = NoteAt(index, i).part.body;
            body->flags |= kNoteDataNewFromAnalysis;
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                for (int32_t t = 0; t < 20; ++t) body->harmonics[k]->amplitude[t] = 5000;
            }
        }
        return index;
    }
    static uint32_t Sequence(int32_t track, uint32_t i) { return NoteAt(track, i).part.body->sequenceNumber; }
};

// A current track with one note of `frames` frames at 0.01 s whose harmonic 0 has the given levels.
class QuietTailTrim : public TrackTableFixture {
protected:
    // One level makes one frame, so 40 levels give a note of 0.4 s. The reference points at the
    // track's own note and must not be used after the next ResetTable.
    DLNote& AddNote(const std::vector<uint16_t>& levels) {
        FixtureTrack table;
        FixtureNote row{0.0f, 0.01f * levels.size()};
        row.frames = static_cast<int32_t>(levels.size());
        table.notes = {row};
        const int32_t index = AddTrack(table, true);
        DLNote& note = NoteAt(index, 0);
        for (size_t t = 0; t < levels.size(); ++t) note.part.body->harmonics[0]->amplitude[t] = levels[t];
        return note;
    }
};

std::vector<uint16_t> Levels(size_t frames, uint16_t level) { return std::vector<uint16_t>(frames, level); }

}  // namespace

TEST_F(NewNoteFinishing, SequenceNumbersStrictlyIncreaseAcrossCalls) {
    const int32_t track = AddNewNotes(3);
    ASSERT_TRUE(DLFinaliseNewNotes(0, track, DLCurrentRun));
    EXPECT_LT(Sequence(track, 0), Sequence(track, 1)) << "sequence numbers did not increase within a call";
    EXPECT_LT(Sequence(track, 1), Sequence(track, 2));
    // Kept because the second call starts at index 1 and renumbers notes 1 and 2. Had the first
    // call given 1, 2 and 3, note 1 would now need at least 4, while note 0 keeps its 1.
    const uint32_t firstCallLast = Sequence(track, 2);
    const uint32_t untouched = Sequence(track, 0);

    ASSERT_TRUE(DLFinaliseNewNotes(1, track, DLCurrentRun));
    EXPECT_EQ(Sequence(track, 0), untouched) << "a note before the index got a new number";
    EXPECT_GT(Sequence(track, 1), firstCallLast) << "a number of the first call was handed out again";
    EXPECT_LT(Sequence(track, 1), Sequence(track, 2));
}

TEST_F(NewNoteFinishing, NewBodiesFromTheIndexAreSettled) {
    const int32_t track = AddNewNotes(2);
    NoteAt(track, 1).part.body->flags |= kNoteDataNoJoin;  // left out of finishing
    ASSERT_TRUE(DLFinaliseNewNotes(0, track, DLCurrentRun));
    // Settling shows as the new-from-analysis flag being cleared; the skipped body below must
    // still carry it.
    EXPECT_EQ(NoteAt(track, 0).part.body->flags & kNoteDataNewFromAnalysis, 0) << "a finished body is still new";
    EXPECT_GT(NoteAt(track, 0).part.volume, 0u) << "the finished note's summary was not refreshed";
    EXPECT_NE(NoteAt(track, 1).part.body->flags & kNoteDataNewFromAnalysis, 0)
        << "a body left out of finishing was settled";
}

TEST_F(NewNoteFinishing, FromTheNoteCountOnlyRecomputesTheExtent) {
    const int32_t track = AddNewNotes(2);
    const uint32_t count = DLTracks[track].noteLists[0].count;
    // Checked first, so that a nonzero bar count after the call can only come from that call.
    ASSERT_EQ(DLTracks[track].barCount, 0u);
    // An index equal to the count selects an empty range, which still counts as success.
    ASSERT_TRUE(DLFinaliseNewNotes(count, track, DLCurrentRun));
    EXPECT_GT(DLTracks[track].barCount, 0u) << "the extent was not recomputed";
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Sequence(track, i), 0u) << "a note before the index got a sequence number";
        EXPECT_NE(NoteAt(track, i).part.body->flags & kNoteDataNewFromAnalysis, 0)
            << "a note before the index was settled";
    }
    EXPECT_FALSE(DLFinaliseNewNotes(0, 12, DLCurrentRun)) << "an invalid track was finished";
}

TEST_F(QuietTailTrim, WindowsAndMinimumLengthDecideTheTail) {
    std::vector<uint16_t> quietTail = Levels(40, 10000);
    std::fill(quietTail.begin() + 30, quietTail.end(), 1000);  // last 10 frames 20 dB down
    // From frame 5 on the level is about 30 dB under the onset. If the onset frames were measured,
    // the whole remainder would look like a quiet tail.
    std::vector<uint16_t> loudOnset = Levels(40, 1000);
    std::fill(loudOnset.begin(), loudOnset.begin() + 5, 30000);  // the skipped frames
    std::vector<uint16_t> loudAfterWindow = Levels(40, 1000);
    // Frames 0 to 4 are skipped and 5 to 9 measured, so index 10 is the first one outside. Were it
    // measured, the steady frames after it would seem quiet and be cut.
    loudAfterWindow[10] = 30000;  // just past the 5-frame window
    std::vector<uint16_t> shortQuiet = {10000, 10000, 10000, 1000, 1000, 1000};

    struct Row {
        const char* name;
        std::vector<uint16_t> levels;
        int32_t expectedFrames;
    };
    // expectedFrames is the length before the minimum is applied; the loop below raises it where
    // needed.
    const Row rows[] = {
        {"last 10 frames 20 dB down", quietTail, 30},
        {"steady level", Levels(40, 5000), 40},
        {"loud onset inside the 5 skipped frames", loudOnset, 40},
        {"loud frame past the 5-frame window", loudAfterWindow, 40},
        {"6 frames: 3 skipped, 3 measured, never below 6", shortQuiet, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        DLNote& note = AddNote(row.levels);
        // Asked for before trimming and with the note's own pitch, so the test follows the minimum
        // the engine gives for that note.
        const int32_t minimum = static_cast<int32_t>(DLMinTrackFrames(1, -1, note.part.body->pitch[0]));
        {
            EditLockGuard edit;
            DLNoteTrimQuietTail(&note);
        }
        // The minimum can hold back a cut but cannot lengthen a note: with a minimum of 12, the
        // 6-frame row would go up to 12 and then back to its own 6.
        const int32_t expected = std::min<int32_t>(static_cast<int32_t>(row.levels.size()),
                                                   std::max(row.expectedFrames, minimum));
        EXPECT_EQ(NoteDataFrameCount(note.part.body), expected) << "the quiet tail was trimmed wrongly";
        // The note starts at 0, so its end is the frame count times 0.01 s: 30 frames end at 0.3
        // s.
        EXPECT_NEAR(note.end, 0.01f * expected, 1e-5) << "the note's end did not follow its frames";
        EXPECT_NEAR(note.sourceEnd, note.end, 1e-6) << "the four end times disagree";
        EXPECT_NEAR(note.placementEnd, note.end, 1e-6);
        EXPECT_NEAR(note.sortedEnd, note.end, 1e-6);
    }
}

TEST_F(QuietTailTrim, RetrimLeavesPercussionAlone) {
    std::vector<uint16_t> quietTail = Levels(40, 10000);
    std::fill(quietTail.begin() + 30, quietTail.end(), 1000);
    DLNote& note = AddNote(quietTail);
    // Assigned rather than or-ed in, so percussion is the one flag set. The same body is retrimmed
    // below with no flags, which leaves that flag as the sole difference between the two calls.
    note.part.body->flags = kNoteDataPercussion;
    DLRetrimAllNotes();
    EXPECT_EQ(NoteDataFrameCount(note.part.body), 40) << "a percussion note was trimmed";
    note.part.body->flags = 0;
    DLRetrimAllNotes();
    // Checks for a shorter note and not for an exact length, since the minimum length may stop the
    // cut before frame 30.
    EXPECT_LT(NoteDataFrameCount(note.part.body), 40) << "a pitched note's quiet tail was kept";
}
