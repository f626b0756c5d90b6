// Harmonic grouping ties each frame's accepted groups to notes in progress: a group already stood for
// by a final point of an earlier block is not attached again, a one-frame drop-out is bridged with a
// filled point, a new note has no harmonic above 16000 Hz, a short weak note is dropped once it has
// stopped, a full track list refuses the frame's groups, and a note whose tracks sit in 32-point runs
// never writes past them when it is continued. Groups are built by hand on a prepared mono run.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "analysis_run_fixture.h"
#include "document/notes/note_body_measurements.h"
#include "engine/analysis/harmonic_groups.h"
#include "engine/analysis/point_pools.h"
#include "engine/analysis/track_support.h"

namespace {

// A harmonic group of fundamental f whose first `harmonics` harmonics have the given level.
DLHarmonicGroup Group(float f, uint32_t harmonics, float level) {
    DLHarmonicGroup g{};
    g.frequency = f;
    g.kind = 1;
    g.level = level * static_cast<float>(harmonics);
    g.continuityCount = 5;
    for (uint32_t h = 0; h < harmonics && h < kRecordHarmonics; ++h) {
        g.harmonics[h].frequency = f * static_cast<float>(h + 1);
        g.harmonics[h].pitch = static_cast<float>(DLFrequencyToPitch(f * static_cast<float>(h + 1), 440.0));
        g.harmonics[h].level = level;
    }
    return g;
}

std::vector<const DLPartialTrack*> LiveTracks(const DLBlockState* state) {
    std::vector<const DLPartialTrack*> out;
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        if ((state->tracks[t].flags & kTrackClosed) == 0) out.push_back(&state->tracks[t]);
    }
    return out;
}

class HarmonicGrouping : public ::testing::Test {
protected:
    // One analysis run at a time: a table case that needs a fresh run ends this one first.
    std::unique_ptr<AnalysisRun> run = std::make_unique<AnalysisRun>(44100);
    void FreshRun() {
        run.reset();
        run = std::make_unique<AnalysisRun>(44100);
    }
    DLBlockState* state() { return run->state(); }
    int32_t first() { return static_cast<int32_t>(state()->firstFrame); }
};

TEST_F(HarmonicGrouping, ANewNoteStopsAtTheFirstHarmonicAbove16000Hz) {
    ASSERT_TRUE(DLAttachGroup(state(), Group(3000.0f, 48, 1000.0f), first())) << "a lone group was refused";
    const auto tracks = LiveTracks(state());
    ASSERT_EQ(tracks.size(), 5u) << "a 3000 Hz note should get harmonics 1..5 (15000 Hz) only";
    for (const DLPartialTrack* t : tracks) {
        EXPECT_LE(t->points[0].layers[0].frequency[0], 16000.0f) << "a harmonic above 16000 Hz was tracked";
        EXPECT_EQ(t->groupId, tracks[0]->groupId) << "the harmonics of one note got different group ids";
    }
}

TEST_F(HarmonicGrouping, AGroupStoodForByAFinalPointIsNotAttachedAgain) {
    const int32_t f = first() + 2;
    ASSERT_TRUE(DLAttachGroup(state(), Group(440.0f, 4, 1000.0f), f));
    for (uint32_t t = 0; t < state()->trackCount; ++t) state()->tracks[t].points[0].flags |= kPointFinal;
    const uint32_t before = state()->trackCount;
    struct Row { float f0; bool attached; };
    // Half a semitone above 440 Hz is about 452.9 Hz.
    const Row kRows[] = {{441.0f, false}, {450.0f, false}, {470.0f, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.f0);
        DLBlockState* s = state();
        const uint32_t count = s->trackCount;
        ASSERT_TRUE(DLAttachGroup(s, Group(row.f0, 4, 1000.0f), f));
        EXPECT_EQ(s->trackCount > count, row.attached) << "a group was attached against the final point's decision";
    }
    EXPECT_GT(state()->trackCount, before);
}

TEST_F(HarmonicGrouping, AOneFrameDropOutIsBridgedWithAFilledPoint) {
    const int32_t f0 = first();
    for (int32_t f = f0; f < f0 + 8; ++f) {
        if (f == f0 + 6) continue;  // the drop-out
        ASSERT_TRUE(DLAttachGroup(state(), Group(440.0f, 3, 2000.0f), f));
    }
    const auto tracks = LiveTracks(state());
    ASSERT_FALSE(tracks.empty());
    for (const DLPartialTrack* t : tracks) {
        EXPECT_EQ(t->groupId, tracks[0]->groupId) << "the drop-out started a second note";
    }
    const DLPartialTrack* h1 = tracks[0];
    ASSERT_EQ(h1->pointCount, 8u) << "the note did not run through the drop-out";
    const DLPartialPoint& filled = h1->points[6];
    EXPECT_NE(filled.flags & kPointInterpolated, 0) << "the missing frame is not marked as filled";
    EXPECT_EQ(filled.strength, kFilledPointStrength) << "the filled point lacks its strength";
    EXPECT_NEAR(filled.layers[0].frequency[0], 440.0f, 0.5f) << "the filled point is not between its neighbours";
    EXPECT_EQ(h1->points[7].flags & kPointInterpolated, 0) << "the frame after the drop-out counts as filled";
}

TEST_F(HarmonicGrouping, AShortWeakNoteIsDroppedOnceItHasStopped) {
    struct Row { const char* name; float level; bool kept; };
    const Row kRows[] = {{"weak onset", 100.0f, false}, {"strong onset", 1500.0f, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        FreshRun();
        DLBlockState* s = state();
        const int32_t f0 = static_cast<int32_t>(s->firstFrame);
        for (int32_t f = f0; f < f0 + 5; ++f) ASSERT_TRUE(DLAttachGroup(s, Group(1200.0f, 1, row.level), f));
        DLJudgeStoppedNotes(s, f0 + 5 + static_cast<int32_t>(DLShortSmoothFrames()) + 1);
        const auto tracks = LiveTracks(s);
        EXPECT_EQ(!tracks.empty(), row.kept) << "the stopped short note was judged wrongly";
        for (const DLPartialTrack* t : tracks) {
            EXPECT_TRUE(DLInShortPool(s, t->points)) << "a kept short note did not move to the short pool";
        }
    }
}

TEST_F(HarmonicGrouping, AFullTrackListRefusesTheFramesGroups) {
    DLBlockState* s = state();
    for (uint32_t t = 0; t < kMaxBlockTracks; ++t) {
        s->tracks[t] = DLPartialTrack{};
        s->tracks[t].kind = 1;
        s->tracks[t].harmonicNumber = 1;
        s->tracks[t].groupId = -1;
    }
    s->trackCount = kMaxBlockTracks;
    EXPECT_FALSE(DLAttachGroup(s, Group(440.0f, 4, 1000.0f), first())) << "a note was started in a full track list";
}

TEST_F(HarmonicGrouping, AContinuedShortNoteNeverWritesPastItsRun) {
    struct Row { const char* name; bool longRunFree; };
    const Row kRows[] = {{"a long run is free", true}, {"no long run is free", false}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        FreshRun();
        DLBlockState* s = state();
        const int32_t f0 = static_cast<int32_t>(s->firstFrame);
        // A note of 32 frames whose tracks were moved into 32-point runs.
        for (int32_t f = f0; f < f0 + 32; ++f) ASSERT_TRUE(DLAttachGroup(s, Group(5000.0f, 3, 2000.0f), f));
        for (uint32_t t = 0; t < s->trackCount; ++t) ASSERT_TRUE(DLMoveTrackToShortPool(s, &s->tracks[t]));
        // The short runs after the note's, which an overrun would write into.
        DLPartialPoint* next = DLPoolAlloc(s, kShortRunPoints);
        ASSERT_NE(next, nullptr);
        std::memset(static_cast<void*>(next), 0x5A, sizeof(DLPartialPoint) * kShortRunPoints);
        const DLPartialPoint guard = next[0];
        std::vector<DLPartialPoint*> taken;
        if (!row.longRunFree) {
            while (DLPartialPoint* run = DLPoolAlloc(s, 0)) taken.push_back(run);
        }
        const int32_t groupId = s->tracks[0].groupId;
        DLAttachGroup(s, Group(5000.0f, 3, 2000.0f), f0 + 32);
        EXPECT_EQ(std::memcmp(&next[0], &guard, sizeof(guard)), 0) << "the continued note wrote into another run";
        const DLPartialTrack& h1 = s->tracks[0];
        ASSERT_EQ(h1.groupId, groupId);
        if (row.longRunFree) {
            EXPECT_TRUE(DLInLongPool(s, h1.points)) << "the track did not take a long run before growing";
            EXPECT_EQ(h1.pointCount, 33u) << "the note was not continued";
        } else {
            EXPECT_EQ(h1.pointCount, 32u) << "the note grew without room";
            EXPECT_TRUE(DLInShortPool(s, h1.points)) << "the track left its run without a new one";
        }
    }
}

}  // namespace
