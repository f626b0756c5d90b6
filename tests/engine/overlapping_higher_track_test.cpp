// The search of a frame's list for a higher note whose harmonic overlaps a track's: a track of another
// group, with a harmonic number not above the track's and a fundamental above it, is judged by the
// pitch ranges around the frame with a margin that widens for low pitches: a range inside the other
// gives 1, a partial overlap the scaled match score of the facing edges, a distant one nothing.
#include <gtest/gtest.h>

#include "document/notes/note_body_measurements.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/overlapping_tracks.h"
#include "engine/analysis/partial_match_score.h"
#include "engine/analysis/track_pitch_ranges.h"
#include "listed_tracks_fixture.h"

namespace {

float Hz(double pitch) { return static_cast<float>(DLPitchToFrequency(pitch, 440.0)); }

// Harmonic 4 of 220 Hz (pitch 81) around frame 1: the margin is (45 - 40.5) / 1.1 x 0.75 + 1.5.
constexpr float kMargin = (45.0f - 81.0f / 2.0f) / 1.1f * 0.75f + 1.5f;

TEST(OverlappingHigherTrack, JudgesTheOtherNotesHarmonicByItsPitchRange) {
    struct Row {
        const char* name;
        double pitches[3];  // of the other track's harmonic 2 at frames 0, 1, 2
        bool found;
        float value;
    };
    const float partial = DLPartialMatchScoreScaled(DLRunSettings{}, 81.0f, 880.0f, 84.0f, Hz(84.0), kMargin);
    const Row rows[] = {
        {"contained: the octave's second harmonic on the same 880 Hz", {81.0, 81.0, 81.0}, true, 1.0f},
        {"partly overlapping: 84 to 88 against 81 widened by the margin", {84.0, 86.0, 88.0}, true, partial},
        {"distant: two octaves and more above", {95.0, 95.5, 96.0}, false, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListedTracks block(3);
        const uint32_t own = block.Add(1, 4, 220.0f, 880.0f, 1000.0f, 0, 3);
        block.Add(1, 5, 220.0f, 1100.0f, 1000.0f, 0, 3);  // the track's own note: skipped as a run
        const uint32_t other = block.Add(2, 2, Hz(row.pitches[1]) / 2.0f, Hz(row.pitches[1]), 1000.0f, 0, 3);
        for (uint32_t i = 0; i < 3; ++i) block.Point(other, i).fundamental = Hz(row.pitches[i]) / 2.0f;
        uint32_t position = 0;
        float value = -1.0f;
        EXPECT_EQ(DLFindOverlappingHigherTrack(DLRunSettings{}, &block.Track(0), block.List(1), block.ListCount(1), 1,
                                               &block.Track(own), &position, &value),
                  row.found)
            << "the overlap was judged wrongly";
        EXPECT_NEAR(value, row.value, 1e-5) << "the overlap value is off";
        EXPECT_EQ(position, row.found ? 2u : 0u) << "the position does not name the overlapping entry";
    }
    EXPECT_GT(partial, 0.0f) << "the partial overlap scored nothing";
    EXPECT_LT(partial, 1.0f) << "the partial overlap scored as containment";
}

TEST(OverlappingHigherTrack, SkipsHigherHarmonicsAndLowerOrFarFundamentals) {
    // Every other track's harmonic sits on the track's own 880 Hz; only its note decides.
    struct Row {
        const char* name;
        uint8_t harmonic;
        float groupFundamental;
        bool found;
    };
    const Row rows[] = {
        {"the octave's second harmonic is taken", 2, 440.0f, true},
        {"a higher harmonic number", 5, 440.0f, false},
        {"a fundamental not above the track's", 1, 220.0f, false},
        {"a fundamental 48.5 times the track's", 1, 220.0f * 48.5f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListedTracks block(3);
        const uint32_t own = block.Add(1, 4, 220.0f, 880.0f, 1000.0f, 0, 3);
        const uint32_t other = block.Add(2, row.harmonic, 880.0f / row.harmonic, 880.0f, 1000.0f, 0, 3);
        block.Track(other).groupFundamental = row.groupFundamental;
        uint32_t position = 0;
        float value = -1.0f;
        EXPECT_EQ(DLFindOverlappingHigherTrack(DLRunSettings{}, &block.Track(0), block.List(1), block.ListCount(1), 1,
                                               &block.Track(own), &position, &value),
                  row.found)
            << "the other note was judged wrongly";
    }
}

TEST(OverlappingHigherTrack, GroupRunEndStopsAtTheLastEntryOfTheGroup) {
    ListedTracks block(1);
    for (const int32_t group : {3, 3, 3, 4, 5, 5}) block.Add(group, 1, 100.0f, 100.0f, 500.0f, 0, 1);
    const struct {
        uint32_t from;
        uint32_t to;
    } rows[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 5}, {5, 5}};
    for (const auto& row : rows) {
        uint32_t position = row.from;
        DLGroupRunEnd(&position, &block.Track(0), block.List(0), block.ListCount(0));
        EXPECT_EQ(position, row.to) << "the run from entry " << row.from << " ended in the wrong place";
    }
}

TEST(OverlappingHigherTrack, ScaledScoreIsTheHarmonicMatchScore) {
    const struct {
        float a, fa, b, fb, scale;
    } rows[] = {{60.0f, 261.6f, 60.5f, 269.3f, 2.0f},
                {40.0f, 82.4f, 41.0f, 87.3f, 0.5f},
                {81.0f, 880.0f, 84.0f, 1046.5f, 4.5f}};
    for (const uint8_t low : {0, 1}) {
        SCOPED_TRACE(low != 0 ? "low mode" : "no mode");
        DLRunSettings modes{};
        modes.modeLow = low;
        for (const auto& row : rows) {
            EXPECT_EQ(DLPartialMatchScoreScaled(modes, row.a, row.fa, row.b, row.fb, row.scale),
                      DLHarmonicMatchScore(modes, row.a, row.b, row.fa, row.fb, row.scale))
                << "the scaled score differs from the harmonic match score";
        }
        EXPECT_EQ(DLPartialMatchScoreScaled(modes, 60.0f, 261.6f, 60.5f, 269.3f, 1.0f),
                  DLPartialMatchScore(modes, 60.0f, 60.5f, 261.6f, 269.3f))
            << "a scale of 1 does not give the partial match score";
    }
}

}  // namespace
