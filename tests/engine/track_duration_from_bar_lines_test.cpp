// A track's duration is its last bar line (its start time without bars), and the longest duration is
// the frame span of the track with the most bars.
#include <gtest/gtest.h>

#include "analysis_track_fixture.h"
#include "document/analysis/frame_time_conversions.h"
#include "document/tracks/track_extent.h"

namespace {

using TrackDuration = AnalysisTrackFixture;

TEST_F(TrackDuration, LastBarLineOrStartTime) {
    DLTrack& plain = MakeTrack(0, 44100, 0);
    plain.startTime = 2.5f;
    DLTrack& barred = MakeTrack(1, 44100, 0);
    barred.startTime = 1.0f;
    DLTrackTables* tables = DLTrackTablesOf(&barred);
    ASSERT_NE(tables, nullptr) << "the bar-line table could not be made";
    tables->barLineTimes[0] = 3.0f;
    tables->barLineTimes[1] = 4.5f;
    tables->barLineTimes[2] = 6.25f;
    barred.barCount = 3;

    EXPECT_DOUBLE_EQ(DLTrackDuration(0), 2.5) << "a track without bars lasts until its start time";
    EXPECT_DOUBLE_EQ(DLTrackDuration(-1), 2.5) << "-1 should name the current track";
    EXPECT_DOUBLE_EQ(DLTrackDuration(1), 6.25) << "a track with bars lasts until its last bar line";
    EXPECT_DOUBLE_EQ(DLTrackDuration(7), 0.0) << "a bad track has no duration";

    // The track with the most bars decides the longest duration, measured by its frames.
    barred.frameCount = 200;
    plain.frameCount = 900;
    DLTrackPrepareAnalysis(1, 1, kAnalysisModeDefault);
    EXPECT_DOUBLE_EQ(DLLongestTrackDuration(), 200 * barred.timeStep)
        << "the longest duration should come from the track with the most bars";

    DLTrackFreeContents(&barred);
}

}  // namespace
