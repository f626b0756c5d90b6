// Track extent, tempo and metre: bars appended so that the notes are covered (the 0.001 s tolerance, the
// bar count limit, a track without bars, the script objects told of new bars), the frame count that
// follows the last bar line, the tempo read from the bar lines in simple and compound metres, the tempo
// written in a name, the time signature setter, the best track and moving track records with their
// marks, files and current track.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/script_index_notices.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "document/tracks/track_tempo.h"
#include "editor/view/view_time_axis.h"
#include "platform/window_changes.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "support/scoped_hook.h"
#include "support/watched_changes.h"
#include "track_fixture.h"

namespace {

// Fixes the default tempo and metre that the expected bar lengths rest on, and builds tracks whose
// bar lines are written straight into the table.
class TrackExtentTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        // At 120 BPM a beat lasts 0.5 s and a 4/4 bar 2 s, the length expected for a first bar
        // below. Tests in this file change these globals, so they are set again for each one.
        DefaultTempo = 120.0f;
        DefaultTimeSigTop = 4;
        DefaultTimeSigBottom = 4;
    }

    // A current track with 4/4, bar lines at `lines` from start time `start`, and notes ending at `ends`.
    static int32_t TrackWithBars(float start, const std::vector<float>& lines, const std::vector<float>& ends) {
        FixtureTrack table;
        // The notes all start at 0, since it is their ends that decide how many bars are needed.
        for (float end : ends) table.notes.push_back(FixtureNote{0.0f, end, false});
        const int32_t index = AddTrack(table);
        DLTrack& track = DLTracks[index];
        track.timeSigNumerator = 4;
        track.timeSigDenominator = 4;
        track.startTime = start;
        DLTrackTables* tables = DLTrackTablesOf(&track);
        EXPECT_NE(tables, nullptr) << "the bar table could not be made";
        // The times and the count are stored directly, so building a track sends no notice and
        // does not refresh the frame count; what the tests observe comes from the call under test.
        for (size_t i = 0; i < lines.size(); ++i) tables->barLineTimes[i] = lines[i];
        track.barCount = static_cast<uint32_t>(lines.size());
        return index;
    }

    static std::vector<float> BarLines(int32_t track) {
        const DLTrack& record = DLTracks[track];
        std::vector<float> lines;
        // The bar table is read only for counted bars, so a track with none gives an empty list
        // without touching it.
        for (uint32_t i = 0; i < record.barCount; ++i) lines.push_back(record.tables->barLineTimes[i]);
        return lines;
    }
};

}  // namespace

TEST_F(TrackExtentTest, BarsAreAppendedUntilTheNotesAreCovered) {
    struct Row {
        const char* name;
        std::vector<float> lines;  // bar lines before (start time 0)
        float noteEnd;             // the latest note end
        std::vector<float> expected;
    };
    // New bars repeat the length of the last one: after 4 s, an end at 9.1 s takes 6, 8 and 10.
    // Appending stops once a line reaches the end, so 8.0 stops at 8. An end up to 0.001 s past
    // the last line counts as covered: 4.0005 adds nothing, 4.0015 adds the line at 6.
    const Row rows[] = {
        {"a note within 0.001 s of the last line", {2.0f, 4.0f}, 4.0005f, {2.0f, 4.0f}},
        {"a note ending before the last line", {2.0f, 4.0f}, 3.0f, {2.0f, 4.0f}},
        {"a note ending at 9.1 s", {2.0f, 4.0f}, 9.1f, {2.0f, 4.0f, 6.0f, 8.0f, 10.0f}},
        {"a note ending exactly on a bar", {2.0f, 4.0f}, 8.0f, {2.0f, 4.0f, 6.0f, 8.0f}},
        {"a note just past a bar", {2.0f, 4.0f}, 6.01f, {2.0f, 4.0f, 6.0f, 8.0f}},
        {"one bar repeats its length from the start time", {1.5f}, 3.2f, {1.5f, 3.0f, 4.5f}},
        {"a last bar shorter than the note end reaches it", {2.0f, 4.0f}, 4.0015f, {2.0f, 4.0f, 6.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        // The note ending at 1 s comes first, so the latest end has to be searched for and not
        // taken from the first note.
        const int32_t track = TrackWithBars(0.0f, row.lines, {1.0f, row.noteEnd});
        // An end of -1 leaves the update to find the end from the notes; other tests pass the end
        // in seconds.
        DLTrackUpdateExtent(static_cast<uint16_t>(track), -1.0f);
        const std::vector<float> lines = BarLines(track);
        ASSERT_EQ(lines.size(), row.expected.size()) << "wrong number of bars after the update";
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NEAR(lines[i], row.expected[i], 1e-5) << "bar line " << i << " is wrong";
        }
    }
}

// The live script objects hear of appended bars through the scripting layer's handler: one notice
// naming the first new bar and how many came, and none when nothing was appended.
TEST_F(TrackExtentTest, AppendedBarsAreNoticedToTheScriptObjects) {
    struct Notice { uint32_t position; int32_t count; };
    // Static so that the listener, a lambda without captures, can reach it. It outlives the test
    // body and is therefore cleared before use.
    static std::vector<Notice> notices;
    notices.clear();
    const ScopedChangeListener installed({DocumentChange::BarIndexesShifted}, [](const DocumentChangeRecord& record) {
        notices.push_back(Notice{static_cast<uint32_t>(record.value), record.count});
    });

    const int32_t covered = TrackWithBars(0.0f, {2.0f, 4.0f}, {3.0f});
    DLTrackUpdateExtent(static_cast<uint16_t>(covered), -1.0f);
    EXPECT_TRUE(notices.empty()) << "scripts were told of bars although none were appended";

    ResetTable();
    const int32_t track = TrackWithBars(0.0f, {2.0f, 4.0f}, {9.1f});
    DLTrackUpdateExtent(static_cast<uint16_t>(track), -1.0f);
    // The bars at 6, 8 and 10 s are reported together: they start at index 2, behind the two
    // existing ones, and the count is 3.
    ASSERT_EQ(notices.size(), 1u) << "scripts should hear of the appended bars exactly once";
    EXPECT_EQ(notices[0].position, 2u) << "the notice should start at the first appended bar";
    EXPECT_EQ(notices[0].count, 3) << "the notice should count the three appended bars";
}

TEST_F(TrackExtentTest, ATrackWithoutBarsGetsOneBarAtItsTempo) {
    // The first number is the note's end, the second the expected line. A note ending at 1 s gets
    // the 2 s bar of the default tempo, while one ending at 3 s stretches the single bar to 3 s
    // and no second bar is added.
    const float ends[][2] = {{1.0f, 2.0f}, {3.0f, 3.0f}};
    for (const auto& row : ends) {
        SCOPED_TRACE(testing::Message() << "notes ending at " << row[0] << " s");
        ResetTable();
        const int32_t track = TrackWithBars(0.0f, {}, {row[0]});
        DLTrackUpdateExtent(static_cast<uint16_t>(track), -1.0f);
        ASSERT_EQ(DLTracks[track].barCount, 1u) << "a track without bars must get exactly one bar";
        EXPECT_FLOAT_EQ(DLTracks[track].tables->barLineTimes[0], row[1]) << "wrong first bar line";
    }
    // 6/8 counts two dotted beats a bar: one second at 120 BPM.
    ResetTable();
    const int32_t track = TrackWithBars(0.0f, {}, {});
    DLTracks[track].timeSigNumerator = 6;
    DLTracks[track].timeSigDenominator = 8;
    DLTrackUpdateExtent(static_cast<uint16_t>(track), -1.0f);
    EXPECT_FLOAT_EQ(DLTracks[track].tables->barLineTimes[0], 1.0f) << "a 6/8 bar at 120 BPM lasts one second";
}

TEST_F(TrackExtentTest, TheBarLimitRefusesTheWholeAppend) {
    std::vector<float> lines;
    // Lines at 1, 2, 3 and so on up to 3070 s make one-second bars and leave room for exactly two
    // more.
    for (uint32_t i = 1; i <= kMaxBarLines - 2; ++i) lines.push_back(static_cast<float>(i));
    const int32_t track = TrackWithBars(0.0f, lines, {});
    const uint32_t frames = DLTracks[track].frameCount;
    // Three more bars would pass 3072: nothing changes.
    DLTrackUpdateExtent(static_cast<uint16_t>(track), static_cast<float>(kMaxBarLines) + 0.5f);
    EXPECT_EQ(DLTracks[track].barCount, kMaxBarLines - 2) << "bars were added beyond the limit";
    EXPECT_EQ(DLTracks[track].frameCount, frames) << "a refused update must not touch the frame count";
    // Exactly two more bars fit.
    DLTrackUpdateExtent(static_cast<uint16_t>(track), static_cast<float>(kMaxBarLines) - 0.5f);
    // An end at 3071.5 s needs only 3071 and 3072, which fills the table to its last slot.
    EXPECT_EQ(DLTracks[track].barCount, kMaxBarLines) << "the 3072nd bar must be accepted";
    EXPECT_FLOAT_EQ(DLTracks[track].tables->barLineTimes[kMaxBarLines - 1], static_cast<float>(kMaxBarLines))
        << "wrong last bar line at the limit";
}

TEST_F(TrackExtentTest, TheFrameCountFollowsTheLastBarLine) {
    const int32_t track = TrackWithBars(0.0f, {2.0f, 4.0f}, {});
    // Emptied so that the maximum checked below can only have been written by the update.
    EditingViewScroll = ScrollRecord{};
    // The end lies within the tolerance, so no bar is added, yet the frame count is still
    // refreshed: 4 s become 400 frames, 100 to the second.
    DLTrackUpdateExtent(static_cast<uint16_t>(track), 4.0005f);
    EXPECT_EQ(DLTracks[track].frameCount, 400u) << "the frame count must be refreshed from the last bar line";
    // 4 s at zoom 4 are 512 pixels, beside the strip, its margins and the view's own width (none here).
    EXPECT_EQ(EditingViewScroll.maximum, KeyboardStripWidth() + 24 + 512)
        << "the current track's scroll range was not refreshed from its new length";
    EditingViewScroll = ScrollRecord{};

    DLTracks[track].barCount = 0;
    DLTracks[track].startTime = 0.5f;
    // With no bar line to read, the start time stands in for the end: 0.5 s gives 50 frames.
    DLTrackUpdateFrameCount(track);
    EXPECT_EQ(DLTracks[track].frameCount, 50u) << "without bars the frame count comes from the start time";

    // DLNumTracks is the first index past the table, and -1 in the next call lies below it, so
    // both ends of the range are tried.
    DLTrackUpdateExtent(static_cast<uint16_t>(DLNumTracks), 10.0f);  // no such track: nothing happens
    DLTrackRecomputeExtent(-1);
    EXPECT_EQ(DLTracks[track].barCount, 0u) << "an invalid track index changed a track";
}

TEST_F(TrackExtentTest, TempoComesFromTheBarLinesAndTheMetre) {
    const int32_t track = TrackWithBars(0.0f, {2.1f, 4.1f, 6.1f}, {});
    // The bars last 2.1, 2 and 2 s. Without the first, the average is 2 s and the tempo 4 x 60 / 2
    // = 120; with it, the result would be about 118 and fail the 0.01 tolerance.
    EXPECT_NEAR(DLTrackTempo(track), 120.0f, 0.01f) << "4/4: the first bar must be left out of the average";
    // Asked for by index, the first bar does count. It runs from the start time 0 to 2.1 s, which
    // gives about 114.3.
    EXPECT_NEAR(DLTrackTempoAtBar(track, 0), 4 * 60 / 2.1f, 0.01f) << "wrong tempo of bar 0";
    EXPECT_NEAR(DLTrackTempoAtBar(track, 99), 120.0f, 0.01f) << "a bar past the end reads the last bar";
    EXPECT_NEAR(DLTrackQuarterTempoAtBar(track, 1), 120.0f, 0.01f) << "wrong quarter-note tempo in 4/4";

    DLTracks[track].timeSigNumerator = 6;
    DLTracks[track].timeSigDenominator = 8;
    // The lines are unchanged, only the metre differs: two beats in 2 s make 60.
    EXPECT_NEAR(DLTrackTempo(track), 60.0f, 0.01f) << "6/8 counts two beats a bar";
    // A 6/8 bar is three quarter notes long, so 2 s a bar gives 3 x 60 / 2 = 90 quarters a minute.
    EXPECT_NEAR(DLTrackQuarterTempoAtBar(track, 1), 90.0f, 0.01f) << "wrong quarter-note tempo in 6/8";

    // Only 6, 9 and 12 are divided by three. 3, 15 and 18 are multiples of three too but keep
    // their own number, and 0 stays 0, so a caller dividing by the result has to allow for it.
    const uint32_t beats[][2] = {{3, 3}, {4, 4}, {6, 2}, {9, 3}, {12, 4}, {5, 5}, {7, 7}, {15, 15}, {18, 18}, {0, 0}};
    for (const auto& row : beats) {
        EXPECT_EQ(BeatsPerBar(row[0]), row[1]) << "wrong beats per bar for numerator " << row[0];
    }

    // 97 differs from the 120 that the bar lines give, so a fallback to the default cannot be
    // mistaken for a measured tempo.
    DefaultTempo = 97.0f;
    EXPECT_FLOAT_EQ(DLTrackTempo(-5), 97.0f) << "a negative track must give the default tempo";
    DLTracks[track].barCount = 0;
    EXPECT_FLOAT_EQ(DLTrackTempo(track), 97.0f) << "a track without bars must give the default tempo";
    EXPECT_FLOAT_EQ(DLTrackTempoAtBar(track, 0), 97.0f) << "a track without bars must give the default tempo";
}

// Needs no track table, so it uses no fixture and sets the fallback tempo itself.
TEST(TempoFromName, ReadsTheNumberRightBeforeBPM) {
    DefaultTempo = 120.0f;
    struct Row {
        const char16_t* name;
        float tempo;
    };
    // At most three digits count, so 1295 reads as 295, and a single digit as in "Take 5 BPM" is
    // not taken. The space before BPM is required, and the first match wins: 90, not 100. Names
    // that do not fit give the default 120.
    const Row rows[] = {
        {u"Groove 95 BPM", 95.0f},       {u"Loop 128 BPM.wav", 128.0f}, {u"Take 5 BPM", 120.0f},
        {u"1295 BPM", 295.0f},           {u"95BPM", 120.0f},            {u"Song", 120.0f},
        {u"a 90 BPM and 100 BPM", 90.0f}, {u"x9 95 BPM", 95.0f},         {u"", 120.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.name));
        EXPECT_FLOAT_EQ(TempoFromName(row.name), row.tempo) << "wrong tempo read from the name";
    }
    EXPECT_FLOAT_EQ(TempoFromName(nullptr), 120.0f) << "no name must give the default tempo";
}

TEST_F(TrackExtentTest, TimeSignatureGoesToTheCurrentTrackOrTheNewTrackDefaults) {
    // Has to run before any track exists, because with a current track the call would set that
    // track and leave the defaults alone.
    DLSetTimeSignature(3, 4);
    EXPECT_EQ(DefaultTimeSigTop, 3) << "without a current track the default numerator must change";
    EXPECT_EQ(DefaultTimeSigBottom, 4) << "without a current track the default denominator must change";
    const int32_t track = TrackWithBars(0.0f, {}, {});
    DLSetTimeSignature(7, 8);
    EXPECT_EQ(DLTracks[track].timeSigNumerator, 7) << "the current track's numerator was not set";
    EXPECT_EQ(DLTracks[track].timeSigDenominator, 8) << "the current track's denominator was not set";
    EXPECT_EQ(DefaultTimeSigTop, 3) << "with a current track the defaults must stay";
}

TEST_F(TrackExtentTest, TheBestTrackHasTheMostBarsThenTheMostFrames) {
    const int32_t only = TrackWithBars(0.0f, {1.0f, 2.0f}, {});
    EXPECT_EQ(DLBestTrackIndex(), 0) << "one track gives 0";
    (void)only;
    struct Shape {
        std::vector<float> lines;
        uint32_t frames;
    };
    // These become tracks 1 to 3, all with more bars than track 0. 300 frames beat the 100 of
    // track 1, and tracks 2 and 3 are equal, so the lower index decides.
    const Shape shapes[] = {{{1.0f, 2.0f, 3.0f}, 100}, {{1.0f, 2.0f, 3.0f}, 300}, {{1.0f, 2.0f, 3.0f}, 300}};
    for (const Shape& shape : shapes) {
        const int32_t index = TrackWithBars(0.0f, shape.lines, {});
        // Overwritten by hand so that the frame count is independent of the bar lines, which are
        // the same for these three tracks.
        DLTracks[index].frameCount = shape.frames;
    }
    EXPECT_EQ(DLBestTrackIndex(), 2) << "the earlier of the tracks with most bars and frames must win";
}

TEST_F(TrackExtentTest, MovingATrackCarriesItsMarkFilesAndCurrentState) {
    for (int i = 0; i < 4; ++i) {
        const int32_t index = AddTrack(FixtureTrack{});
        // Names A to D and marks 10 to 13 identify the records, so a mark that parts from its
        // record shows up after the move.
        DLTracks[index].name[0] = static_cast<char16_t>(u'A' + i);
        DLTrackMarks[index] = static_cast<uint8_t>(10 + i);
    }
    DLCurrentTrack = 1;
    // The file is named after slot 1, which holds B before the move. Only this track gets one, so
    // a file found under slot 3 later must have been B's.
    const TrackTempFileName name = DLTrackTempFileName(1, u"fw", 0);
    char16_t path[1024];
    GetSharedFolderPath(path, name.text);
    std::ofstream(WideToUtf8(path)) << "B's audio";

    // B is lifted out of slot 1, C and D close the gap, and B lands in slot 3: ABCD becomes ACDB.
    DLMoveTrack(1, 3);
    const char16_t order[] = u"ACDB";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(DLTracks[i].name[0], order[i]) << "wrong record at slot " << i << " after moving 1 to 3";
        EXPECT_EQ(DLTrackMarks[i], 10 + (order[i] - u'A')) << "the mark did not move with its record at " << i;
        // Unlike the name and the mark, this byte does not travel with the record: it equals the
        // slot number, because the files are renamed to the slot.
        EXPECT_EQ(DLTracks[i].audioTrack, i) << "the audio track byte of slot " << i << " no longer names its files";
    }
    EXPECT_EQ(DLCurrentTrack, 3) << "the current track must follow the moved record";
    GetSharedFolderPath(path, DLTrackTempFileName(3, u"fw", 0).text);
    EXPECT_TRUE(std::filesystem::exists(WideToUtf8(path))) << "the moved track's audio file did not follow it";

    // D is current but is not the one being moved. Taking B from slot 3 to 0 pushes A, C and D up
    // by one, so the current index has to go from 2 to 3.
    DLCurrentTrack = 2;  // D
    DLMoveTrack(3, 0);
    const char16_t back[] = u"BACD";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(DLTracks[i].name[0], back[i]) << "wrong record at slot " << i;
    EXPECT_EQ(DLCurrentTrack, 3) << "the current track must follow a record moved by the shift";
    // Moving a track onto itself and moving it to slot 9 of a table of four both have to leave the
    // order as it is.
    DLMoveTrack(0, 0);
    DLMoveTrack(0, 9);
    EXPECT_EQ(DLTracks[0].name[0], u'B') << "a move to itself or out of range changed the table";
    std::filesystem::remove(WideToUtf8(path));
}
