// Onset splitting of a block's non-harmonic tracks: a note whose summed level jumps above
// max(384, 2.3713737 x the previous frame's) or falls below 0.707107 of a previous sum above 256 is
// cut into a new note under a new group id, its tracks keeping their points before the frame and the
// frame lists following the new tracks; nothing is cut within the first 0.05 s of a note, without 48
// free long-pool runs, or for the kinds 1, 16, 17, 18 and 64.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/tracks/track_table.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/group_ids.h"
#include "engine/analysis/onset_splitting.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/point_pools.h"

namespace {

constexpr int32_t kStart = 10;      // the note's first frame
// With kStart at 10 the note sounds in frames 10 to 29, so the 40 listed frames leave silent ones
// before and after it.
constexpr uint32_t kNotePoints = 20;    // frames the note lasts
constexpr uint32_t kFrames = 40;    // frames of the lists
constexpr int32_t kGroup = 7;

// Two tracks (harmonics 1 and 2) of one note of the given kind, listed frame by frame, on a 44.1 kHz
// track with 512-sample frames (0.05 s = 4 frames). Each frame's summed level is split evenly.
class SplitNote {
public:
    // Builds the whole block by hand, and longSlots decides how many long-pool runs are left for a
    // split. The two tracks each take a run, so 60 slots leave 58 free.
    SplitNote(uint8_t kind, uint32_t longSlots) {
        // The analysis works on process-wide track globals, so their values are kept here before
        // slot 0 is overwritten and put back by the destructor. Saving has to come first, or the
        // originals would be lost.
        savedTrack_ = DLTracks[0];
        savedNum_ = DLNumTracks;
        savedCurrent_ = DLCurrentTrack;
        DLTracks[0] = DLTrack{};
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[0].frameSize = 512;
        DLTracks[0].sourceFormat.sampleRate = 44100;
        DLTracks[0].timeStep = 512.0 / 44100.0;
        DLNumTracks = 1;
        DLCurrentTrack = 0;

        state_ = std::make_unique<DLBlockState>();
        // The table gets its full capacity at once. A split appends its new tracks behind the
        // existing two, and state_->tracks stays valid only as long as this vector is not
        // reallocated.
        tracks_.assign(kMaxBlockTracks, DLPartialTrack{});
        state_->tracks = tracks_.data();
        // A gtest ASSERT returns from its function and cannot be used in a constructor, so a
        // failed pool is only reported here and construction carries on.
        EXPECT_TRUE(DLPointPoolInit(&state_->longPool, longSlots, 40)) << "the long pool could not be made";
        EXPECT_TRUE(DLPointPoolInit(&state_->shortPool, 4, kShortRunPoints)) << "the short pool could not be made";
        for (uint32_t t = 0; t < 2; ++t) {
            DLPartialTrack& track = tracks_[t];
            track.points = DLPoolAlloc(state_.get(), 0);
            track.pointCount = kNotePoints;
            track.startFrame = kStart;
            track.groupId = kGroup;
            track.kind = kind;
            track.harmonicNumber = static_cast<uint8_t>(t + 1);
        }
        state_->trackCount = 2;
        // The lists are one flat array with kMaxFrameListEntries slots per frame, so entry i of
        // frame f sits at f * kMaxFrameListEntries + i.
        entries_.assign(static_cast<size_t>(kFrames) * kMaxFrameListEntries, DLFrameListEntry{});
        counts_.assign(kFrames, 0);
        for (uint32_t f = kStart; f < kStart + kNotePoints; ++f) {
            // An entry pairs a track index with a point index inside that track's run. Frame 18 of
            // the note, for example, gets {0, 8} and {1, 8}.
            for (uint32_t t = 0; t < 2; ++t) entries_[f * kMaxFrameListEntries + t] = {t, f - kStart};
            counts_[f] = 2;
        }
        // The lists borrow the vectors' storage, so entries_ and counts_ must not be resized after
        // this.
        lists_ = DLFrameLists{entries_.data(), counts_.data(), nullptr, kFrames, 0};
        state_->frameLists = &lists_;
    }
    // The body runs before the members are destroyed, so state_ still exists while its pools are
    // freed.
    ~SplitNote() {
        DLPointPoolFree(&state_->longPool);
        DLPointPoolFree(&state_->shortPool);
        DLTracks[0] = savedTrack_;
        DLNumTracks = savedNum_;
        DLCurrentTrack = savedCurrent_;
    }
    // A copy would hold the same pools and pointers into the other object's vectors, and would
    // restore the globals a second time.
    SplitNote(const SplitNote&) = delete;
    SplitNote& operator=(const SplitNote&) = delete;

    // The note's summed level: before from `at` on, after from `at`.
    void Levels(float before, float after, int32_t at) {
        for (uint32_t t = 0; t < 2; ++t) {
            for (uint32_t i = 0; i < kNotePoints; ++i) {
                // The frame `at` itself already has the new level. With at = 18, points 0 to 7 get
                // before and points 8 to 19 get after.
                const float sum = static_cast<int32_t>(kStart + i) < at ? before : after;
                // Both amplitude elements get the half, so adding either one over the two tracks
                // gives the level back: 500 becomes 250 + 250.
                tracks_[t].points[i].layers[0].amplitude[0] = sum / 2.0f;
                tracks_[t].points[i].layers[0].amplitude[1] = sum / 2.0f;
            }
        }
    }
    // The range covers all 40 listed frames, so the note is walked from its first frame to its
    // last.
    void Split() { DLSplitTracksAtOnsets(state_.get(), 0, static_cast<int32_t>(kFrames)); }
    void SplitHarmonic() { DLSplitHarmonicTracksAtOnsets(state_.get()); }

    DLBlockState* state() { return state_.get(); }
    DLPartialTrack& Track(uint32_t i) { return tracks_[i]; }
    // Refers to the live list, so a test reads the entries as the split rewrote them.
    const DLFrameListEntry& Entry(uint32_t frame, uint32_t i) { return entries_[frame * kMaxFrameListEntries + i]; }

private:
    std::unique_ptr<DLBlockState> state_;
    std::vector<DLPartialTrack> tracks_;
    std::vector<DLFrameListEntry> entries_;
    std::vector<uint32_t> counts_;
    DLFrameLists lists_{};
    DLTrack savedTrack_{};
    uint32_t savedNum_ = 0;
    int32_t savedCurrent_ = -1;
};

TEST(OnsetSplitting, RisesAndFallsAgainstTheTwoThresholds) {
    struct Row {
        const char* name;
        float prev;
        float sum;
        bool splits;
    };
    // The rows sit on both sides of each limit. For a rise from 100 the factor gives only 237.14,
    // so the floor of 384 decides; for a fall from 300 the limit is 212.13, which 200 undercuts.
    const Row rows[] = {
        {"200 to 500: above 2.37 x 200", 200.0f, 500.0f, true},
        {"200 to 400: above 384 but not 474.27", 200.0f, 400.0f, false},
        {"100 to 390: above the floor of 384", 100.0f, 390.0f, true},
        {"100 to 384: not above the floor", 100.0f, 384.0f, false},
        {"300 to 200: below 0.707 x 300", 300.0f, 200.0f, true},
        {"250 to 100: 250 is not above 256", 250.0f, 100.0f, false},
        {"steady 500", 500.0f, 500.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DLIsOnsetChange(row.prev, row.sum), row.splits) << "the level test judged the change wrongly";
        // A split changes tracks, lists and pools, so each row gets a new note. The change at the
        // ninth frame is past the age limit, leaving the level alone to decide.
        SplitNote note(2, 60);
        note.Levels(row.prev, row.sum, kStart + 8);
        note.Split();
        // The fixture starts with two tracks, so a count above two means that a cut was made.
        EXPECT_EQ(note.state()->trackCount > 2, row.splits) << "the note was split wrongly";
    }
}

TEST(OnsetSplitting, ASplitMovesTheRestOfEachTrackIntoANewNote) {
    SplitNote note(2, 60);
    const int32_t at = kStart + 8;
    note.Levels(200.0f, 500.0f, at);
    note.Track(1).points[12].pan = 1234;  // frame at + 4 of harmonic 2
    // Read before the split, because the new note takes the counter's current value and the
    // counter then moves on.
    const int32_t expectedId = DLGroupIdCounter;
    note.Split();
    // Stops the test here on a wrong count, since tracks 2 and 3 are read below.
    ASSERT_EQ(note.state()->trackCount, 4u) << "two new tracks (harmonics 1 and 2) were expected";
    for (uint32_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(testing::Message() << "harmonic " << t + 1);
        const DLPartialTrack& old = note.Track(t);
        const DLPartialTrack& made = note.Track(2 + t);
        // The cut at frame 18 leaves frames 10 to 17, which are 8 points; the other 12 belong to
        // the new track.
        EXPECT_EQ(old.pointCount, 8u) << "the old track did not keep exactly its points before the onset";
        EXPECT_EQ(old.groupId, kGroup) << "the old track changed note";
        EXPECT_EQ(made.startFrame, at) << "the new track does not start at the onset";
        EXPECT_EQ(made.pointCount, kNotePoints - 8) << "the new track lost points";
        EXPECT_EQ(made.groupId, expectedId) << "the new note did not get the next group id";
        EXPECT_EQ(made.harmonicNumber, t + 1) << "the new track has the wrong harmonic number";
        EXPECT_EQ(made.kind, 2) << "the new track changed kind";
        EXPECT_TRUE(DLInLongPool(note.state(), made.points)) << "the new track's run is not a long-pool run";
        EXPECT_NE(made.points, old.points) << "the new track shares the old run";
        // Point numbers restart with the new run: frame 18 must name point 0 and frame 29 point
        // 11.
        for (uint32_t f = static_cast<uint32_t>(at); f < kStart + kNotePoints; ++f) {
            EXPECT_EQ(note.Entry(f, t).track, 2 + t) << "frame " << f << " still lists the old track";
            EXPECT_EQ(note.Entry(f, t).point, f - static_cast<uint32_t>(at))
                << "frame " << f << " names the wrong point";
        }
        EXPECT_EQ(note.Entry(at - 1, t).track, t) << "a frame before the onset was moved to the new note";
    }
    // Point 12 of the old run is frame 22, which is point 4 of a run starting at frame 18.
    EXPECT_EQ(note.Track(3).points[4].pan, 1234) << "the points were not copied into the new run";
    // Both harmonics share one new id, so two new tracks advance the counter by one only.
    EXPECT_EQ(DLGroupIdCounter, expectedId + 1) << "the group id counter was not advanced once";
}

TEST(OnsetSplitting, NothingIsCutBeforeANoteIs005SecondsOld) {
    // 0.05 s are 4 frames of 11.6 ms: a jump at the fifth frame of the note is the first that counts.
    const struct {
        int32_t offset;
        bool splits;
    } rows[] = {{4, false}, {5, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "jump " << row.offset << " frames into the note");
        SplitNote note(2, 60);
        // 0.05 s is about 4.3 frames, counted as 4, and the offset has to exceed that. The jumps
        // fall on frames 14 and 15.
        note.Levels(200.0f, 500.0f, kStart + row.offset);
        note.Split();
        EXPECT_EQ(note.state()->trackCount > 2, row.splits) << "the age limit of a split is off";
    }
}

TEST(OnsetSplitting, A48thFreeLongRunIsNeeded) {
    // The note's own tracks hold two runs: 49 slots leave 47 free, 50 leave 48.
    const struct {
        uint32_t slots;
        bool splits;
    } rows[] = {{49, false}, {50, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.slots << " long-pool slots");
        SplitNote note(2, row.slots);
        // Level and age both allow a cut here, so the outcome depends on the free runs alone.
        note.Levels(200.0f, 500.0f, kStart + 8);
        note.Split();
        EXPECT_EQ(note.state()->trackCount > 2, row.splits) << "the split ignored the free-run count";
    }
}

TEST(OnsetSplitting, HarmonicAndEventKindsAreNeverSplit) {
    const struct {
        uint8_t kind;
        bool splits;
    } rows[] = {{1, false}, {16, false}, {17, false}, {18, false}, {64, false}, {2, true}, {126, true}, {200, true}};
    for (const auto& row : rows) {
        // The cast makes the trace print a number, as a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(row.kind));
        SplitNote note(row.kind, 60);
        note.Levels(200.0f, 500.0f, kStart + 8);
        note.Split();
        EXPECT_EQ(note.state()->trackCount > 2, row.splits) << "the kind was split wrongly";
    }
}

TEST(OnsetSplitting, HarmonicNotesSplitAtARiseAbove1Point3Times) {
    struct Row {
        const char* name;
        uint8_t kind;
        float after;
        bool splits;
    };
    // The limit for a rise from 1000 is 1300, which 1310 passes and 1290 misses. The fall to 500
    // would cut a note of another kind, being below 707.1, but falls do not count here.
    const Row rows[] = {
        {"a rise to 1.31 times splits", 1, 1310.0f, true},
        {"a rise to 1.29 times does not", 1, 1290.0f, false},
        {"a fall does not", 1, 500.0f, false},
        {"a track of another kind is left to the other split", 2, 5000.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SplitNote note(row.kind, 60);
        note.Levels(1000.0f, row.after, kStart + 8);
        note.SplitHarmonic();
        ASSERT_EQ(note.state()->trackCount > 2, row.splits) << "the harmonic note was split wrongly";
        // Without a split there is no track 2 to look at.
        if (!row.splits) continue;
        EXPECT_EQ(note.Track(0).pointCount, 8u) << "the old track did not keep its points before the rise";
        EXPECT_EQ(note.Track(2).startFrame, kStart + 8) << "the new track does not start at the rise";
        EXPECT_EQ(note.Track(2).kind, 1) << "the new track is not harmonic";
    }
    // A rise at the first frame walked has no summed frame before it and splits nothing.
    SplitNote fromRise(1, 60);
    fromRise.Levels(1000.0f, 2000.0f, kStart + 8);
    // The walk starts right at the jump, so the frame at level 1000 is never summed and the
    // doubling has nothing to be compared with.
    fromRise.state()->firstFrame = kStart + 8;
    fromRise.SplitHarmonic();
    EXPECT_EQ(fromRise.state()->trackCount, 2u) << "a note sounding before the walk was split at its first frame";
    // The split of the other kinds leaves harmonic notes alone, whatever the rise.
    SplitNote harmonic(1, 60);
    // A jump to 25 times the level is far above both splits' limits, so only the kind can hold the
    // cut back.
    harmonic.Levels(200.0f, 5000.0f, kStart + 8);
    harmonic.Split();
    EXPECT_EQ(harmonic.state()->trackCount, 2u) << "the other kinds' split cut a harmonic note";
}

}  // namespace
