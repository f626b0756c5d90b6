// Bar-line re-detection after a bar-line drag, with the real rhythm detection on accented fixture notes
// and a recording stand-in for the script objects' notices: the keep-bars flag and a track without bar
// lines change nothing; lines that already cover the notes keep the dragged line as the last; line 0
// (also the end of a start-line drag) has every later line detected again at a steady tempo; a line past the count
// keeps the lines there are; the answer is -1 on every road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/script_index_notices.h"
#include "document/tracks/track_extent.h"
#include "notation/score/bar_line_redetection.h"
#include "notation/score/score_layout.h"
#include "recognition/onset_curve.h"
#include "support/watched_changes.h"
#include "score_track_fixture.h"

namespace {

// Each case builds a track whose accents repeat every 2 s, moves some bar lines by hand, calls
// RedetectBarLinesFrom and compares the remaining lines and the notices. The fixture's listener
// passes every bar index shift to RecordShift, which appends it to this list. Moving lines may
// send notices too, so the list is cleared right before the call under test. The score layout and
// the onset curve cache outlive a track and are therefore emptied around each case.
std::vector<std::tuple<uint32_t, uint32_t, int32_t>> Notices;

void RecordShift(const DocumentChangeRecord& record) {
    // Keeps the fep, the first bar index and the signed count. A negative count withdraws bars
    // from that index on, and a positive one announces them.
    Notices.emplace_back(static_cast<uint32_t>(record.fep), static_cast<uint32_t>(record.value), record.count);
}

constexpr uint32_t kNoFep = 0x7fffffff;
constexpr uint32_t kDragStep = 0x240000;
constexpr uint32_t kDragEnd = 0x40000;

}  // namespace

class BarLineRedetection : public ScoreTrackFixture {
protected:
    void SetUp() override {
        // The base fixture comes first here and last in TearDown, so the layout and the cache are
        // dropped before the base takes its tables down.
        ScoreTrackFixture::SetUp();
        ScoreLayout::Release();
        FreeOnsetCurveCache();
        Notices.clear();
    }
    void TearDown() override {
        FreeOnsetCurveCache();
        ScoreLayout::Release();
        ScoreTrackFixture::TearDown();
    }

    // A current 4/4 track with a note on every half second from 0.5 s to `seconds`, each bar's first
    // loudest, with bar lines every 2 s from 2.5 s covering the notes.
    static int32_t AccentedTrack(float seconds) {
        FixtureTrack table;
        std::vector<uint16_t> levels;
        // For 10 s this gives 19 notes, from 0.5 s to 9.5 s.
        for (uint32_t i = 0; 0.5f + 0.5f * i < seconds; ++i) {
            FixtureNote note;
            note.start = 0.5f + 0.5f * static_cast<float>(i);
            // A note lasts 0.1 s and leaves 0.4 s of silence, so every onset stands apart.
            note.end = note.start + 0.1f;
            table.notes.push_back(note);
            // The pattern 30000, 4000, 12000, 4000 repeats every four notes, which makes a 4/4 bar
            // of 2 s the natural reading for the detection.
            levels.push_back(i % 4 == 0 ? 30000 : (i % 2 == 0 ? 12000 : 4000));
        }
        const int32_t track = AddTrack(table, true);
        DLTracks[track].timeSigNumerator = 4;
        DLTracks[track].timeSigDenominator = 4;
        // The levels go into both the note volume and the harmonics, so the accents are there
        // whichever of the two is read. This relies on the track keeping the order of the table.
        for (uint32_t i = 0; i < levels.size(); ++i) {
            DLNote& note = NoteAt(track, i);
            note.part.volume = levels[i];
            DLNoteData* body = note.part.body;
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                // Fills the first ten amplitudes, so the fixture's harmonics must have at least
                // that many.
                std::fill(body->harmonics[k]->amplitude, body->harmonics[k]->amplitude + 10, levels[i]);
            }
        }
        DLTrackUpdateExtent(static_cast<uint16_t>(track), -1.0f);
        // Set after the extent update, so the first bar surely runs from 0.5 s to 2.5 s.
        DLTracks[track].startTime = 0.5f;
        // The last line lies beyond the last note: 6 s gives lines at 2.5, 4.5 and 6.5 with the
        // last note ending at 5.6.
        for (uint32_t b = 0; 0.5f + 2.0f * b < seconds; ++b) DLSetBarLine(b, track, 2.5f + 2.0f * b);
        return track;
    }

    static std::vector<float> Lines(int32_t track) {
        std::vector<float> lines;
        for (uint32_t i = 0; i < DLTracks[track].barCount; ++i) lines.push_back(DLBarLineTime(i, track));
        return lines;
    }

private:
    // Registered as long as the fixture object lives, so it also hears the changes made while a
    // case sets up its track.
    ScopedChangeListener notices_{{DocumentChange::BarIndexesShifted}, RecordShift};
};

TEST_F(BarLineRedetection, KeepBarsAndATrackWithoutBarLinesChangeNothing) {
    const int32_t track = AccentedTrack(10.0f);
    // Five lines give five fragments, the count to compare with after the call.
    ASSERT_EQ(ScoreLayout::Instance().RebuildBars(), 5u);
    DLSetBarLine(1, track, 5.0f);  // the drag moved line 1 and dropped the rest
    const std::vector<float> before = Lines(track);
    Notices.clear();
    EXPECT_EQ(RedetectBarLinesFrom(1, kRedetectKeepBars, 1), -1);
    EXPECT_EQ(Lines(track), before) << "the keep-bars flag changed the bar lines";
    // The layout still holds the five bars from before the drag, and that outdated count is the
    // proof that nothing was rebuilt.
    EXPECT_EQ(ScoreLayout::Instance().FragmentCount(), 5u) << "the keep-bars flag rebuilt the score layout";
    EXPECT_TRUE(Notices.empty());

    DLTracks[track].barCount = 0;
    EXPECT_EQ(RedetectBarLinesFrom(0, kDragStep, 1), -1);
    EXPECT_EQ(DLTracks[track].barCount, 0u) << "a track without bar lines got some";
    // Here, unlike with the keep-bars flag, the layout is brought up to date and loses its five
    // fragments.
    EXPECT_EQ(ScoreLayout::Instance().FragmentCount(), 0u);
    EXPECT_TRUE(Notices.empty()) << "the script objects were told of bars that do not exist";
}

TEST_F(BarLineRedetection, ALineDraggedPastTheNotesStaysTheLast) {
    const int32_t track = AccentedTrack(6.0f);
    ASSERT_EQ(DLTracks[track].barCount, 3u);
    // Setting a line drops those after it, so the lines are set in rising order. The result is
    // 2.5, 7, 9 and 11, with the last note ending at 5.6.
    DLSetBarLine(1, track, 7.0f);
    DLSetBarLine(2, track, 9.0f);
    DLSetBarLine(3, track, 11.0f);
    Notices.clear();
    EXPECT_EQ(RedetectBarLinesFrom(1, kDragStep, 1), -1);
    EXPECT_EQ(Lines(track), (std::vector<float>{2.5f, 7.0f})) << "the lines up to the dragged one should stay";
    const std::vector<std::tuple<uint32_t, uint32_t, int32_t>> expected = {{kNoFep, 1, -3}, {kNoFep, 1, 1}};
    EXPECT_EQ(Notices, expected) << "the script objects should lose lines 1.. and get line 1 back";
}

TEST_F(BarLineRedetection, LineZeroHasEveryLaterLineDetectedAgain) {
    const struct {
        const char* name;
        int32_t barLine;
        uint32_t flags;
    } rows[] = {{"a drag step of line 0", 0, kDragStep}, {"the end of a start-line drag", 0, kDragEnd}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty table and cache, so no curve of the row before can feed
        // the detection.
        ResetTable();
        FreeOnsetCurveCache();
        Notices.clear();
        const int32_t track = AccentedTrack(16.0f);
        DLSetBarLine(0, track, 2.5f);
        DLSetBarLine(1, track, 3.1f);  // later lines far from the accents
        DLSetBarLine(2, track, 3.7f);
        Notices.clear();
        EXPECT_EQ(RedetectBarLinesFrom(row.barLine, row.flags, 1), -1);
        const std::vector<float> lines = Lines(track);
        // Bars of 2 s from 2.5 s would give eight lines up to 16.5; the lower bound leaves room
        // for a slightly different tempo.
        ASSERT_GE(lines.size(), 6u) << "the later lines were not detected";
        EXPECT_EQ(lines[0], 2.5f) << "the dragged line moved";
        EXPECT_GT(lines[1], 4.0f) << "line 1 stayed near its old place instead of being detected again";
        // The bar length comes from the result itself, so the loop tests that the tempo is steady
        // and not that it is exactly 2 s.
        const float bar = lines[1] - lines[0];
        for (size_t i = 2; i < lines.size(); ++i) {
            EXPECT_NEAR(lines[i] - lines[i - 1], bar, 0.0201f) << "bar " << i << " breaks the detected tempo";
        }
        // The last note starts at 15.5 s and ends at 15.6 s.
        EXPECT_GE(lines.back(), 15.6f) << "the detected lines stop before the notes end";
        ASSERT_EQ(Notices.size(), 2u);
        EXPECT_EQ(Notices[0], std::make_tuple(kNoFep, 0u, -3));
        EXPECT_EQ(Notices[1], std::make_tuple(kNoFep, 0u, static_cast<int32_t>(lines.size())));
        EXPECT_EQ(ScoreLayout::Instance().FragmentCount(), lines.size())
            << "the score layout should hold one fragment per detected bar";
    }
}

TEST_F(BarLineRedetection, ALinePastTheCountKeepsTheLinesThereAre) {
    const int32_t track = AccentedTrack(6.0f);
    const std::vector<float> before = Lines(track);
    ASSERT_EQ(before.size(), 3u);
    Notices.clear();
    EXPECT_EQ(RedetectBarLinesFrom(7, kDragStep, 1), -1);
    EXPECT_EQ(Lines(track), before) << "a line past the count added a line from an unset slot";
    // Index 7 is brought down to the last line, 2, which is withdrawn and announced again. That
    // line at 6.5 s already covers the notes, so none are added.
    const std::vector<std::tuple<uint32_t, uint32_t, int32_t>> expected = {{kNoFep, 2, -1}, {kNoFep, 2, 1}};
    EXPECT_EQ(Notices, expected);
}
