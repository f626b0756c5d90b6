// Tuplet detection and syncopation smoothing on one-voice fixture tracks with 2 s bars (a tick is 1/16 s
// in 4/4): a triplet on a 4/4 beat, a duplet in 6/8, notes past the last bar line, end ticks moving with
// the sort, and off-beat notes moved back, or on with the note before them pulled along.
#include <gtest/gtest.h>

#include <vector>

#include "document/tracks/track_table.h"
#include "notation/transcription/notation_ticks.h"
#include "notation/transcription/syncopation_smoothing.h"
#include "notation/transcription/tuplet_detection.h"
#include "transcription_fixture.h"

namespace {

class TupletsAndSyncopationsTest : public TranscriptionFixture {
protected:
    void Detect() {
        endTicks_.assign(DLTracks[track_].noteLists[0].count, kNoNotationTick);
        DetectTuplets(endTicks_.data());
    }

    std::vector<uint32_t> Ticks() {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < DLTracks[track_].noteLists[0].count; ++i) out.push_back(Note(i).NotationTick);
        return out;
    }

    std::vector<uint32_t> endTicks_;
};

TEST_F(TupletsAndSyncopationsTest, ATripletOnABeatIsMarkedAndPlacedExactly) {
    // A beat from 0.5 s to 1 s split in three, played a little off, then the next beat.
    MakeTrack({{0.5f, 0.64f, 60}, {0.67f, 0.8f, 62}, {0.83f, 0.98f, 64}, {1.0f, 1.4f, 65}}, {2.0f, 4.0f});
    Detect();
    const uint8_t flags[] = {0x18, 0x10, 0x10, 0x08};
    const float starts[] = {0.5f, 0.5f + 0.5f / 3, 0.5f + 1.0f / 3, 1.0f};
    const float ends[] = {0.5f + 0.5f / 3, 0.5f + 1.0f / 3, 1.0f};
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Note(i).levelFlags & 0x38, flags[i]) << "the note carries the wrong tuplet marks";
        EXPECT_NEAR(Note(i).sortedStart, starts[i], 1e-5) << "the note was not placed on its part of the beat";
        if (i < 3) {
            EXPECT_NEAR(Note(i).sortedEnd, ends[i], 1e-5) << "the note does not end on the next part";
        }
    }
    EXPECT_EQ(Ticks(), (std::vector<uint32_t>{8, kNoNotationTick, kNoNotationTick, 16}))
        << "the tuplet's outer notes are not on beat ticks, or inner notes kept ticks";
}

TEST_F(TupletsAndSyncopationsTest, ADupletInSixEight) {
    // 6/8 with 2.4 s bars: a dotted-quarter beat is 1.2 s, halved at 0.6 s.
    MakeTrack({{0.0f, 0.55f, 60}, {0.61f, 1.1f, 62}, {1.2f, 1.5f, 64}}, {2.4f}, 6, 8);
    Detect();
    const uint8_t flags[] = {0x18, 0x10, 0x08};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Note(i).levelFlags & 0x38, flags[i]) << "the duplet's marks are wrong";
    }
    EXPECT_NEAR(Note(1).sortedStart, 0.6f, 1e-5) << "the middle note was not placed on the half beat";
    EXPECT_NEAR(Note(0).sortedEnd, 0.6f, 1e-5) << "the first note does not end on the half beat";
}

TEST_F(TupletsAndSyncopationsTest, TicksComeFromTheBarsAndTravelWithTheSort) {
    // Stored out of order; the last note starts past the last bar line; an evenly played beat is no
    // tuplet; an old mark is cleared.
    MakeTrack({{1.0f, 1.25f, 60}, {0.5f, 0.75f, 62}, {0.75f, 1.0f, 64}, {4.5f, 5.0f, 65}}, {2.0f, 4.0f});
    Note(0).levelFlags |= kNoteNotationMark;
    Detect();
    EXPECT_EQ(Ticks(), (std::vector<uint32_t>{8, 12, 16, kNoNotationTick}))
        << "the notes are not in start order with their ticks, or a note past the lines has a tick";
    EXPECT_EQ(endTicks_[0], 12u) << "an end tick did not move with its note";
    EXPECT_EQ(endTicks_[2], 20u) << "an end tick did not move with its note";
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Note(i).levelFlags & 0x38, 0) << "note " << i << " kept or got marks";

    ResetTable();
    MakeTrack({{0.0f, 0.1f, 60}}, {2.0f}, 0, 4);
    Note(0).NotationTick = 5;
    Detect();
    EXPECT_EQ(Note(0).NotationTick, 5u) << "a metre without ticks had its notes changed";
}

TEST_F(TupletsAndSyncopationsTest, OffBeatNotesMoveToTheStrongerPoint) {
    // Level 2 of 4/4 (16ths, unit 2): a note on tick 2 with nothing close before it moves back to 0.
    MakeTrack({{0.125f, 0.4f, 60}, {0.5f, 0.7f, 62}}, {2.0f, 4.0f});
    Detect();
    ASSERT_EQ(Ticks(), (std::vector<uint32_t>{2, 8}));
    for (const int32_t level : {0, 3}) {
        SmoothSyncopations(level, 0, 0, endTicks_.data());
        EXPECT_EQ(Ticks(), (std::vector<uint32_t>{2, 8})) << "level " << level << " moved a note";
    }
    SmoothSyncopations(2, 0, 0, endTicks_.data());
    EXPECT_EQ(Ticks(), (std::vector<uint32_t>{0, 8})) << "the off-beat note did not move back to the beat";
    SmoothSyncopations(2, 0, 1, endTicks_.data());
    EXPECT_EQ(Ticks(), (std::vector<uint32_t>{0, 8})) << "another voice's pass moved a note";

    // A metre without ticks has no off-beats.
    ResetTable();
    MakeTrack({{0.125f, 0.4f, 60}}, {2.0f}, 0, 4);
    Note(0).NotationTick = 2;
    uint32_t endTick = 6;
    SmoothSyncopations(1, 0, 0, &endTick);
    EXPECT_EQ(Note(0).NotationTick, 2u) << "a note of a metre without ticks was moved";
}

TEST_F(TupletsAndSyncopationsTest, ALongOffBeatNoteMovesOnAndPullsTheNoteBeforeIt) {
    // Ticks 5 and 6, the note on 6 held past the next 8th; a later note on 16.
    MakeTrack({{0.3125f, 0.35f, 60}, {0.375f, 0.875f, 62}, {1.0f, 1.2f, 64}}, {2.0f, 4.0f});
    Detect();
    ASSERT_EQ(Ticks(), (std::vector<uint32_t>{5, 6, 16}));
    ASSERT_EQ(endTicks_[1], 14u);
    SmoothSyncopations(2, 0, 0, endTicks_.data());
    EXPECT_EQ(Ticks(), (std::vector<uint32_t>{7, 8, 16})) << "the note did not move on with its neighbour pulled";
    EXPECT_EQ(endTicks_[1], 14u) << "the moved note lost its end tick";
}

}  // namespace
