// Notation ticks on small fixture tracks: times to ticks and back across bars, the bar cursors (also
// past the last line and on a last bar without length), the halving levels of a beat, seconds per tick,
// the stored value beside a bar line, short notes lengthened to a 32nd, and notation times placed from
// ticks (with bar lines appended for ticks past them, up to the table's size).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/tracks/track_table.h"
#include "notation/bar_tempo.h"
#include "notation/transcription/notation_ticks.h"
#include "transcription_fixture.h"

namespace {

using NotationTicksTest = TranscriptionFixture;

TEST_F(NotationTicksTest, TimesBecomeTicksRoundingHalfATickUp) {
    struct Row {
        const char* name;
        float time;
        int32_t tick;
    };
    // A 4/4 bar of 2 s from 1 s: a tick is 1/16 s.
    const Row rows[] = {
        {"on the bar start", 1.0f, 0},
        {"half a tick in rounds up", 1.03125f, 1},
        {"just under half a tick stays", 1.03f, 0},
        {"a quarter into the bar", 1.5f, 8},
        {"0.7 ticks before the bar start", 1.0f - 0.7f / 16.0f, 0},
        {"1.7 ticks before the bar start", 1.0f - 1.7f / 16.0f, -1},
        {"the bar's closing line", 3.0f, 32},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TimeToTick(32, row.time, 1.0f, 2.0f), row.tick) << "the time fell on the wrong tick";
    }
    EXPECT_EQ(TimeToTick(32, 1.5f, 1.0f, 0.0f), 0) << "a bar without length gave a tick";
}

TEST_F(NotationTicksTest, TicksBecomeTimesAgainstTheBarLines) {
    struct Row {
        const char* name;
        std::vector<float> lines;
        uint32_t tick;
        uint32_t firstBar;
        float time;
    };
    const Row rows[] = {
        {"no bar lines: 2 s bars from the start", {}, 8, 0, 0.5f},
        {"one bar line: tick 40 lies a quarter into bar 0", {4.0f}, 40, 0, 1.0f},
        {"two lines: the second bar", {2.0f, 5.0f}, 16, 1, 3.5f},
        {"two lines: counted on into the second bar", {2.0f, 5.0f}, 40, 0, 2.75f},
        {"past the last bar at its length", {2.0f, 5.0f}, 32 + 16, 1, 6.5f},
        {"two bars past the last one", {2.0f, 5.0f}, 64, 1, 8.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        MakeTrack({}, row.lines);
        EXPECT_FLOAT_EQ(TickToTime(row.tick, 32, row.firstBar), row.time) << "the tick was placed at the wrong time";
    }
    EXPECT_FLOAT_EQ(TickToTime(40, 0, 1), 2.0f) << "a signature without ticks did not give the bar's start";
}

TEST_F(NotationTicksTest, TicksPerBarAndTheLevelsOfABeat) {
    EXPECT_EQ(TicksPerBar(TimeSig(4, 4)), 32u) << "a 4/4 bar is not 32 ticks";
    EXPECT_EQ(TicksPerBar(TimeSig(6, 8)), 24u) << "a 6/8 bar is not 24 ticks";
    EXPECT_EQ(TicksPerBar(TimeSig(4, 0)), 0u) << "a denominator of 0 gave ticks";
    struct Row {
        const char* name;
        uint16_t numerator;
        uint16_t denominator;
        uint32_t ticksPerBeat;
        uint32_t levels;
    };
    const Row rows[] = {
        {"4/4 quarter", 4, 4, 8, 2},  {"4/4 half", 4, 4, 16, 3},  {"4/4 eighth", 4, 4, 4, 1},
        {"below a level", 4, 4, 3, 0}, {"5 to 8 parts", 4, 4, 32, 4}, {"6/8 dotted quarter", 6, 8, 12, 2},
        {"6/8 eighth", 6, 8, 4, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        MakeTrack({}, {2.0f}, row.numerator, row.denominator);
        EXPECT_EQ(SubdivisionLevels(row.ticksPerBeat), row.levels) << "the beat has the wrong number of levels";
    }
}

TEST_F(NotationTicksTest, BarCursorsWalkForwardAndStopOnABarWithoutLength) {
    // Bars 0-2 s, 2-5 s, then past the lines at 3 s per bar.
    MakeTrack({{2.5f, 9.5f, 60}, {12.0f, 12.5f, 60}}, {2.0f, 5.0f});
    BarCursor start{0, 0.0f, 0.0f};
    BarCursor end{0, 0.0f, 0.0f};
    AdvanceBarCursor(0, &start, &end);
    EXPECT_EQ(start.bar, 1u) << "the start cursor is not in the bar that holds the start";
    EXPECT_FLOAT_EQ(start.barStart, 2.0f);
    EXPECT_FLOAT_EQ(start.barLength, 3.0f);
    EXPECT_EQ(end.bar, 3u) << "the end cursor did not continue past the last line";
    EXPECT_FLOAT_EQ(end.barStart, 8.0f) << "bars past the last line do not take the last bar's length";
    AdvanceBarCursor(1, nullptr, &end);
    EXPECT_EQ(end.bar, 4u) << "a cursor past the lines did not go back to the last bar and walk on";

    // Two equal last lines: the last bar has no length and the cursor stays on it.
    ResetTable();
    MakeTrack({{1.0f, 1.5f, 60}, {7.0f, 8.0f, 60}}, {2.0f, 4.0f, 4.0f});
    BarCursor stuck{0, 0.0f, 0.0f};
    AdvanceBarCursor(1, &stuck, nullptr);
    EXPECT_EQ(stuck.bar, 2u) << "a cursor past a last bar without length did not stay on it";

    // Without bar lines bars are 2 s from the track start.
    ResetTable();
    MakeTrack({{5.0f, 5.5f, 60}});
    BarCursor free{0, 0.0f, 0.0f};
    AdvanceBarCursor(0, &free, nullptr);
    EXPECT_EQ(free.bar, 2u) << "without bar lines the cursor did not walk 2 s bars";
    EXPECT_FLOAT_EQ(free.barStart, 4.0f);
}

TEST_F(NotationTicksTest, VoiceCursorsStartOnTheGivenBar) {
    MakeTrack({}, {2.0f, 5.0f, 8.0f});
    DLTracks[track_].staffCount = 2;
    BarCursor starts[2][4];
    BarCursor ends[2][4];
    ResetVoiceCursors(starts, ends, 1);
    for (uint32_t staff = 0; staff < 2; ++staff) {
        for (uint32_t voice = 0; voice < 4; ++voice) {
            EXPECT_EQ(starts[staff][voice].bar, 1u) << "a start cursor is on the wrong bar";
            EXPECT_EQ(ends[staff][voice].bar, 1u) << "an end cursor is on the wrong bar";
            EXPECT_FLOAT_EQ(ends[staff][voice].barStart, 2.0f) << "a cursor does not start where its bar does";
        }
    }
}

TEST_F(NotationTicksTest, SecondsPerTickAndBarValuesAndTempo) {
    MakeTrack({{0.0f, 1.0f, 60}, {4.5f, 7.0f, 60}}, {2.0f, 4.0f, 7.0f});
    EXPECT_DOUBLE_EQ(SecondsPerTickAt(1.0), 0.0625) << "a 2 s 4/4 bar does not have 1/16 s ticks";
    EXPECT_DOUBLE_EQ(SecondsPerTickAt(5.0), 3.0 / 32) << "the bar holding the time was not used";
    EXPECT_DOUBLE_EQ(SecondsPerTickAt(20.0), 3.0 / 32) << "a time past the last note did not use its bar";
    ResetTable();
    MakeTrack({});
    EXPECT_EQ(SecondsPerTickAt(1.0), 0.0) << "a track without bar lines has ticks";

    ResetTable();
    MakeTrack({}, {2.0f, 4.0f});
    SetBarValue(1, -1, 2.5);
    SetBarValue(kMaxBarLines, -1, 9.0);
    EXPECT_EQ(DLTracks[track_].tables->perBarValues[1], 2.5) << "the value beside bar line 1 was not stored";
    DLCurrentTrack = -1;
    SetBarValue(0, -1, 7.0);
    EXPECT_EQ(DLTracks[track_].tables->perBarValues[0], 0.0) << "a value was stored without a current track";

    EXPECT_DOUBLE_EQ(BarTempo(2.0, TimeSig(4, 4)), 120.0) << "a 2 s 4/4 bar is not 120 beats a minute";
    EXPECT_DOUBLE_EQ(BarTempo(3.0, TimeSig(6, 8)), 40.0) << "6/8 does not count dotted beats";
    EXPECT_EQ(BarTempo(0.0, TimeSig(4, 4)), 0.0) << "a bar without length has a tempo";
}

TEST_F(NotationTicksTest, AChordEndReachesItsMembersUpToTheFirstLaterNote) {
    // Head 0 with member 1; note 2 starts with the head outside its chord; note 3 starts later and ends
    // the walk, so member 4 after it is not reached.
    MakeTrack({{0.0f, 1.0f, 60}, {0.0f, 1.0f, 64}, {0.0005f, 1.0f, 67}, {0.5f, 1.0f, 69}, {0.6f, 1.0f, 71}}, {2.0f});
    Note(0).notationLink = 0.0f;
    Note(1).notationLink = 0.0f;
    Note(4).notationLink = 0.0f;
    const NotesByStart set = {0, 1, 2, 3, 4};
    SetChordNotationEnd(set, set.begin(), 0.75f);
    const float ends[] = {0.75f, 0.75f, 1.0f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(Note(i).sortedEnd, ends[i]) << "note " << i << " ends wrongly";
}

TEST_F(NotationTicksTest, ShortNotesGrowToAThirtySecondAndStartsMoveToTheTrackStart) {
    // 2 s 4/4 bars: a 32nd is 1/16 s.
    MakeTrack({{-0.5f, 0.01f, 60}, {0.5f, 0.52f, 62}, {1.0f, 1.5f, 64}, {2.5f, 2.51f, 65}, {4.2f, 4.21f, 67}},
              {2.0f, 4.0f});
    ExtendShortNotes();
    const float starts[] = {0.0f, 0.5f, 1.0f, 2.5f, 4.2f};
    const float ends[] = {0.0625f, 0.5625f, 1.5f, 2.5625f, 4.21f};
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(Note(i).sortedStart, starts[i]) << "the notation start is wrong";
        EXPECT_FLOAT_EQ(Note(i).sortedEnd, ends[i]) << "the notation end is wrong";
    }
}

TEST_F(NotationTicksTest, NotationTimesArePlacedFromTicks) {
    // 2 s 4/4 bars (1/16 s a tick): a note placed by tick, one without tick, one with an end tick at its
    // tick, one past the lines for which bars are appended, and a tuplet note left alone.
    MakeTrack({{0.1f, 0.4f, 60}, {0.9f, 1.3f, 62}, {1.7f, 1.8f, 64}, {3.0f, 3.4f, 65}, {3.5f, 3.6f, 67}},
              {2.0f, 4.0f});
    for (uint32_t i = 0; i < 5; ++i) {
        Note(i).placementStart += 0.01f;
        Note(i).placementEnd += 0.01f;
    }
    Note(0).NotationTick = 40;           // bar 1, a quarter in
    Note(1).NotationTick = kNoNotationTick;
    Note(2).NotationTick = 8;
    Note(3).NotationTick = 32 * 3 + 16;  // bar 3, two bars past the lines
    Note(4).NotationTick = 0;
    Note(4).levelFlags |= kNoteTupletInner;
    std::vector<uint32_t> endTicks = {48, kNoNotationTick, 8, kNoNotationTick, 4};
    TicksToNotationTimes(endTicks.data());

    EXPECT_EQ(DLTracks[track_].barCount, 4u) << "bar lines were not appended up to the note's bar";
    EXPECT_FLOAT_EQ(DLBarLineTime(3, -1), 8.0f) << "appended bar lines do not repeat the last bar's length";
    // After the sort: the note without tick (0.91), the tick-8 note (0.5), ... ordered by start.
    struct Expect {
        float start;
        float end;
        uint32_t endTick;
    };
    const Expect expected[] = {
        {0.5f, 0.5625f, 9},          // tick 8, end tick moved one tick on
        {0.91f, 1.31f, kNoNotationTick},  // placement times
        {2.5f, 0.4f, 48},            // a later end tick keeps the end
        {3.5f, 3.6f, 4},             // the tuplet note keeps its times
        {7.0f, 7.0625f, 32 * 3 + 17},  // bar 3 of the appended lines, ending a tick on
    };
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(Note(i).sortedStart, expected[i].start) << "the notation start is wrong";
        EXPECT_FLOAT_EQ(Note(i).sortedEnd, expected[i].end) << "the notation end is wrong";
        EXPECT_EQ(endTicks[i], expected[i].endTick) << "the end tick did not travel with its note";
    }
}

TEST_F(NotationTicksTest, TicksBeyondTheBarTableGiveVoiceFour) {
    MakeTrack({{0.2f, 0.4f, 60}}, {2.0f});
    Note(0).NotationTick = 32 * kMaxBarLines;
    uint32_t endTick = kNoNotationTick;
    TicksToNotationTimes(&endTick);
    EXPECT_EQ(DLTracks[track_].barCount, kMaxBarLines) << "the bar lines were not appended up to the table's size";
    EXPECT_EQ(Note(0).voice, 4) << "a note past every bar did not go to voice 4";
    EXPECT_FLOAT_EQ(Note(0).sortedStart, 0.2f) << "a note past every bar did not keep its placement start";

    // A signature without ticks leaves the notes as they are.
    ResetTable();
    MakeTrack({{0.2f, 0.4f, 60}}, {2.0f}, 0, 4);
    Note(0).NotationTick = 8;
    Note(0).sortedStart = 0.3f;
    uint32_t none = kNoNotationTick;
    TicksToNotationTimes(&none);
    EXPECT_FLOAT_EQ(Note(0).sortedStart, 0.3f) << "a 0/4 track had notes placed from ticks";
}

}  // namespace
