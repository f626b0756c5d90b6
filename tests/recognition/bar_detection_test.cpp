// Bar-line detection: accented note patterns in 4/4, 3/4 and 6/8 give bar lines one bar apart, the
// first on an accent; kept bar lines stay where they are; covered notes add nothing; default bar lines
// stop at the table's end and never loop on a bar too short to advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/tracks/track_extent.h"
#include "document/track_fixture.h"
#include "document/tracks/track_tempo.h"
#include "recognition/bar_detection.h"

namespace {

// Builds tracks whose loudness pattern marks the metre, runs DLDetectRhythm or DLDefaultBarLines
// on them, and reads the result back from the track's bar count, bar line times and start time.
// AccentedTrack writes each level into both the note volume and its harmonic amplitudes, and Lines
// collects the times afterwards. The track table and DefaultTempo are global state, so tests that
// run several rows call ResetTable before building each track. The first argument of
// DLDetectRhythm is the number of leading bar lines to keep.
class BarDetection : public TrackTableFixture {
protected:
    // The default bar line test raises this global tempo as far as 20000, and without the reset
    // here later tests in the same process would inherit it.
    void TearDown() override {
        DefaultTempo = 120.0f;
        TrackTableFixture::TearDown();
    }

    // A track in numerator/denominator whose notes fall on every pulse (seconds apart) from 0.5 s for
    // `seconds`, the first of each bar loudest and the group heads louder than the rest; its extent
    // bar line covers the notes.
    static int32_t AccentedTrack(uint16_t numerator, uint16_t denominator, float pulse, uint32_t pulsesPerBar,
                                 uint32_t groupPulses, float seconds) {
        FixtureTrack table;
        std::vector<uint16_t> levels;
        // The limit applies to note starts, not ends: with a pulse of 0.5 and seconds at 12 the
        // last note starts at 11.5 and ends at 11.6.
        for (uint32_t i = 0; 0.5f + pulse * i < seconds; ++i) {
            FixtureNote note;
            note.start = 0.5f + pulse * static_cast<float>(i);
            note.end = note.start + 0.1f;
            note.frames = 10;
            table.notes.push_back(note);
            // Four pulses in groups of two give 30000, 4000, 12000, 4000. With 3/4 the group is
            // the whole bar, so the middle level does not occur.
            levels.push_back(i % pulsesPerBar == 0 ? 30000 : (i % groupPulses == 0 ? 12000 : 4000));
        }
        const int32_t track = AddTrack(table);
        DLTracks[track].timeSigNumerator = numerator;
        DLTracks[track].timeSigDenominator = denominator;
        for (uint32_t i = 0; i < levels.size(); ++i) {
            // Levels are matched to notes by index, so the table must keep the notes in the order
            // they were pushed.
            DLNote& note = NoteAt(track, i);
            note.part.volume = levels[i];
            DLNoteData* body = note.part.body;
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                // The ten values match note.frames above; change the two together, or the fill no
                // longer covers exactly the note's frames.
                std::fill(body->harmonics[k]->amplitude, body->harmonics[k]->amplitude + 10, levels[i]);
            }
        }
        DLTrackUpdateExtent(static_cast<uint16_t>(track), -1.0f);
        return track;
    }

    static std::vector<float> Lines(int32_t track) {
        std::vector<float> lines;
        for (uint32_t i = 0; i < DLTracks[track].barCount; ++i) lines.push_back(DLBarLineTime(i, track));
        return lines;
    }
};

TEST_F(BarDetection, AccentedPatternsGiveBarLinesOneBarApartTheFirstOnAnAccent) {
    // Each expected bar is pulse times pulsesPerBar, for example 6 * 0.2 = 1.2 s for 6/8.
    const struct {
        const char* name;
        uint16_t numerator;
        uint16_t denominator;
        float pulse;
        uint32_t pulsesPerBar;
        uint32_t groupPulses;
        float bar;
    } rows[] = {
        {"4/4, bars of 2.0 s", 4, 4, 0.5f, 4, 2, 2.0f},
        {"3/4, bars of 1.5 s", 3, 4, 0.5f, 3, 3, 1.5f},
        {"6/8, bars of 1.2 s", 6, 8, 0.2f, 6, 3, 1.2f},
    };
    for (const auto& row : rows) {
        ResetTable();
        const int32_t track = AccentedTrack(row.numerator, row.denominator, row.pulse, row.pulsesPerBar, row.groupPulses, 16.0f);
        ASSERT_EQ(DLDetectRhythm(0, 0, 0, track), 1u) << row.name;
        const std::vector<float> lines = Lines(track);
        ASSERT_GE(lines.size(), 6u) << row.name << ": too few bar lines";
        // The last interval is left unchecked: with eight lines, i runs from 1 to 6. Writing i + 1
        // on the left also avoids subtracting from an unsigned size.
        for (size_t i = 1; i + 1 < lines.size(); ++i) {
            EXPECT_NEAR(lines[i] - lines[i - 1], row.bar, 0.0201f) << row.name << ": bar " << i << " has the wrong length";
        }
        // Ten bars are added because fmod keeps the sign of its argument, and the first line may
        // lie before 0.5 s. A line at 0.49 with 2 s bars gives fmod(19.99, 2) = 1.99, which passes
        // as just short of a full bar. A line on the weaker accent at 1.5 gives 1.0 and fails.
        const float phase = std::fmod(lines[0] - 0.5f + 10.0f * row.bar, row.bar);
        EXPECT_TRUE(phase < 0.0201f || phase > row.bar - 0.0201f)
            << row.name << ": the first bar line at " << lines[0] << " s is not on an accent";
        EXPECT_LE(DLTracks[track].startTime, 0.5f) << row.name << ": the start lies after the first note";
    }
}

TEST_F(BarDetection, KeptBarLinesStayAndOnlyTheStartMovesWithTwoKept) {
    const int32_t track = AccentedTrack(4, 4, 0.5f, 4, 2, 12.0f);
    // Drops the bar line left by AccentedTrack, so that the track holds just the three set here.
    DLTracks[track].barCount = 0;
    DLSetBarLine(0, track, 2.5f);
    DLSetBarLine(1, track, 4.5f);
    DLSetBarLine(2, track, 6.5f);
    DLTracks[track].startTime = 0.2f;
    ASSERT_EQ(DLDetectRhythm(3, 0, 0, track), 1u);
    std::vector<float> lines = Lines(track);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], 2.5f);
    EXPECT_EQ(lines[1], 4.5f);
    EXPECT_EQ(lines[2], 6.5f);
    EXPECT_EQ(DLTracks[track].startTime, 0.2f) << "three kept bar lines keep the start";
    // The last note ends at 11.6 s, and stepping on from 6.5 gives 8.5, 10.5 and 12.5, the first
    // line past it.
    EXPECT_NEAR(lines.back(), 12.5f, 0.0201f) << "the bars go on at 2 s each until the notes are covered";

    // This run starts from the first run's result on the same track, where the start is still 0.2.
    // The expected new start is 2.5 - 2.0 = 0.5.
    ASSERT_EQ(DLDetectRhythm(2, 0, 0, track), 1u);
    lines = Lines(track);
    EXPECT_EQ(lines[0], 2.5f);
    EXPECT_EQ(lines[1], 4.5f);
    EXPECT_NEAR(DLTracks[track].startTime, 0.5f, 0.0201f) << "two kept bar lines: the start moves one bar before the first";
}

TEST_F(BarDetection, BarLinesCoveringTheNotesAddNothing) {
    const int32_t track = AccentedTrack(4, 4, 0.5f, 4, 2, 6.0f);
    DLTracks[track].barCount = 0;
    DLSetBarLine(0, track, 3.0f);
    // The last note ends at 5.6 s, so 7.0 is already beyond it. The kept lines are 4 s apart while
    // the accents are 2 s apart, and the count must still not grow.
    DLSetBarLine(1, track, 7.0f);
    ASSERT_EQ(DLDetectRhythm(2, kRhythmNoStartRefine, 0, track), 1u);
    EXPECT_EQ(DLTracks[track].barCount, 2u) << "the kept lines already cover the notes";
}

TEST_F(BarDetection, DefaultBarLinesStopAtTheTableEndAndSkipBarsTooShortToAdvance) {
    const struct {
        float tempo;
        float noteEnd;
        uint32_t bars;
    } rows[] = {{120.0f, 9.5f, 5}, {480.0f, 2000.0f, 3072}, {20000.0f, 9.5f, 0}};
    for (const auto& row : rows) {
        ResetTable();
        FixtureTrack table;
        FixtureNote note;
        note.start = row.noteEnd - 0.5f;
        note.end = row.noteEnd;
        table.notes.push_back(note);
        const int32_t track = AddTrack(table);
        DLTracks[track].timeSigNumerator = 4;
        DLTracks[track].timeSigDenominator = 4;
        DefaultTempo = row.tempo;
        EXPECT_EQ(DLDefaultBarLines(0, 0), 1u);
        EXPECT_EQ(DLTracks[track].barCount, row.bars) << "at " << row.tempo << " beats per minute";
        if (row.bars == 5) {
            EXPECT_EQ(DLBarLineTime(0, track), 2.0f) << "bar lines count from time 0";
        }
    }
}

}  // namespace
