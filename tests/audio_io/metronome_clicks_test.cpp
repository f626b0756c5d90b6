// The count-in's metronome on a fixture track of 2 s bars in 4/4: clicks on every beat up to the
// count-in's end, high on bar lines, none made twice for the same time, the ones over dropped, the
// count-in's progress through its last beat, and none on a track without bar lines.
#include <gtest/gtest.h>

#include <vector>

#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/metronome_clicks.h"
#include "render/playback_position.h"
#include "document/analysis/input_activity.h"
#include "document/timing/playback_start_time.h"
#include "document/track_fixture.h"

namespace {

// Gives the armed track bars of 2 s with four beats, so a beat lasts 0.5 s, and clicks of 0.125 s.
// The tests pass a render time and the count-in's end, then read the click list that the scheduler
// keeps between calls.
class MetronomeClicksTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        FixtureTrack table;
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        DLTrack& record = DLTracks[track];
        DLTrackTables* tables = DLTrackTablesOf(&record);
        // The track's start time gives the first bar line, at 0, so the table begins with the
        // second: entry 0 is 2.0 and entry 7 is 16.0.
        for (uint32_t i = 0; i < 8; ++i) tables->barLineTimes[i] = 2.0f * static_cast<float>(i + 1);
        record.barCount = 8;
        record.startTime = 0.0f;
        record.timeSigNumerator = 4;
        record.timeSigDenominator = 4;
        InputLayerTrack = track;
        PlaybackStartTime = 2.0f;
        PlaybackLeadIn = 0.0f;
        MetronomeClickLength = 0.125f;
    }
    void TearDown() override {
        // ClickNotes is global, so clicks left in it would show up in the next test.
        DLFreeClickNotes();
        InputLayerTrack = -1;
        PlaybackStartTime = 0.0f;
        TrackTableFixture::TearDown();
    }
    static std::vector<float> Starts() {
        std::vector<float> starts;
        for (const DLNote& note : ClickNotes) starts.push_back(note.start);
        return starts;
    }
    int32_t track = -1;
};

TEST_F(MetronomeClicksTest, EveryBeatClicksUpToTheCountInsEndAndNoneTwice) {
    ASSERT_EQ(DLScheduleMetronomeClicks(0.0f, 4.0f), 1);
    // The end itself is excluded: 4.0 is on a beat but gets no click. Bar lines fall at 0.0 and
    // 2.0, so entries 0 and 4 are the high ones.
    EXPECT_EQ(Starts(), (std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f}))
        << "every beat before the count-in's end should click once";
    ASSERT_EQ(ClickNotes.size(), 8u);
    EXPECT_FLOAT_EQ(ClickNotes[0].part.pitch, 96.0f) << "a bar line clicks high";
    EXPECT_FLOAT_EQ(ClickNotes[1].part.pitch, 84.0f) << "a beat clicks lower";
    EXPECT_FLOAT_EQ(ClickNotes[4].part.pitch, 96.0f);
    DLScheduleMetronomeClicks(0.0f, 4.0f);
    EXPECT_EQ(ClickNotes.size(), 8u) << "rendering the same time again doubled clicks";

    // The click at 2.0 ends at 2.125, before the render time of 2.2, and goes with the earlier
    // ones.
    DLScheduleMetronomeClicks(2.2f, 4.0f);
    EXPECT_EQ(Starts(), (std::vector<float>{2.5f, 3.0f, 3.5f})) << "clicks over by the render time should go";
    DLScheduleMetronomeClicks(3.7f, 4.0f);
    // The last beat begins at 3.5 and lasts 0.5, so at 3.7 it is 0.2 / 0.5 = 40 % done. Its click
    // ended at 3.625.
    EXPECT_EQ(CountInProgress, 40) << "the count-in's last beat should be 40 % done";
    EXPECT_TRUE(ClickNotes.empty()) << "every click was over";
}

// Having no bars still returns 1, the same result as a normal call.
TEST_F(MetronomeClicksTest, ATrackWithoutBarLinesGetsNoClicks) {
    DLTracks[track].barCount = 0;
    EXPECT_EQ(DLScheduleMetronomeClicks(0.0f, 4.0f), 1);
    EXPECT_TRUE(ClickNotes.empty());
}

TEST_F(MetronomeClicksTest, BarsOfNoLengthEndTheWalkWithoutClicks) {
    DLTrackTables* tables = DLTrackTablesOf(&DLTracks[track]);
    // With all lines at 2.0 the bars between them have no length, so a walk that advances by bar
    // length would stand still.
    for (uint32_t i = 0; i < 8; ++i) tables->barLineTimes[i] = 2.0f;
    PlaybackStartTime = 3.0f;
    EXPECT_EQ(DLScheduleMetronomeClicks(0.0f, 4.0f), 1) << "the walk over equal bar lines did not end";
    EXPECT_TRUE(ClickNotes.empty());
}

}  // namespace
