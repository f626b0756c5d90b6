// The notation duration quantiser on one-voice fixture tracks whose bar length sets the tempo: a quarter
// on a beat keeps its end, near gaps join the next note by tempo, a 6/8 end rounds to two thirds of the
// beat, a run of eighths is evened to its earlier notes, and inner tuplet notes and metres without
// ticks are left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/tracks/track_table.h"
#include "notation/transcription/duration_quantiser.h"
#include "notation/transcription/transcription_bar_lookup.h"
#include "transcription_fixture.h"

namespace {

class DurationQuantiserTest : public TranscriptionFixture {
protected:
    // Notes given in ticks (start, end) on bars of barLength seconds (two bars), all in voice 0.
    void MakeTickTrack(const std::vector<std::pair<float, float>>& ticks, float barLength, uint16_t numerator = 4,
                       uint16_t denominator = 4) {
        const float tick = barLength * denominator / (32.0f * numerator);
        std::vector<EngineNote> notes;
        for (const auto& [start, end] : ticks) notes.push_back(EngineNote{start * tick, end * tick, 60});
        MakeTrack(notes, {barLength, 2 * barLength}, numerator, denominator);
        tick_ = tick;
    }

    void Quantise(uint16_t numerator = 4, uint16_t denominator = 4) {
        QuantiseNotationDurations(BarRange{0, LastBarIndex()}, TimeSig(numerator, denominator));
    }

    // A note's notation end in ticks.
    float EndTick(uint32_t i) { return Note(i).sortedEnd / tick_; }

    float tick_ = 0.0f;
};

TEST_F(DurationQuantiserTest, AQuarterOnABeatKeepsItsEndAndANearEndSnapsToIt) {
    MakeTickTrack({{8, 16}, {24, 31.7f}}, 2.0f);
    Quantise();
    EXPECT_NEAR(EndTick(0), 16.0f, 1e-3) << "a quarter on a beat did not keep its end";
    EXPECT_NEAR(EndTick(1), 32.0f, 1e-3) << "a quarter ending a little early did not reach the bar line";
}

TEST_F(DurationQuantiserTest, NearGapsJoinTheNextNoteByTempo) {
    struct Row {
        const char* name;
        float tempo;
        float endTick;
        float expected;
    };
    const Row rows[] = {
        {"one tick before at tempo 100 joins", 100, 5, 6},
        {"three ticks before at tempo 140 joins", 140, 3, 6},
        {"three ticks before at tempo 100 rounds to an eighth", 100, 3, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        MakeTickTrack({{0, row.endTick}, {6, 8}}, 240.0f / row.tempo);
        Quantise();
        EXPECT_NEAR(EndTick(0), row.expected, 1e-3) << "the note ends on the wrong tick";
    }
}

TEST_F(DurationQuantiserTest, ACompoundEndRoundsToTwoThirdsOfTheBeat) {
    for (const float end : {7.0f, 9.0f}) {
        SCOPED_TRACE(end);
        ResetTable();
        MakeTickTrack({{0, end}}, 2.4f, 6, 8);
        Quantise(6, 8);
        EXPECT_NEAR(EndTick(0), 8.0f, 1e-3) << "a 6/8 end near two thirds of the beat was not rounded there";
    }
}

TEST_F(DurationQuantiserTest, EqualSpacedEighthsAreEvenedToTheEarlierOnes) {
    // Tempo 96: the first two snap to eighths, the last would fill a quarter but is evened to them.
    MakeTickTrack({{0, 1}, {4, 6}, {8, 15}}, 2.5f);
    Quantise();
    EXPECT_NEAR(EndTick(0), 4.0f, 1e-3) << "the first eighth is not an eighth";
    EXPECT_NEAR(EndTick(1), 8.0f, 1e-3) << "the second eighth is not an eighth";
    EXPECT_NEAR(EndTick(2), 12.0f, 1e-3) << "the last note of the run was not evened to the eighths";
}

TEST_F(DurationQuantiserTest, TupletNotesAndMetresWithoutTicksAreLeftAlone) {
    MakeTickTrack({{0, 1}, {8, 9}}, 2.0f);
    Note(0).levelFlags |= kNoteTupletInner;
    Note(1).voice = 4;
    Quantise();
    EXPECT_NEAR(EndTick(0), 1.0f, 1e-3) << "an inner tuplet note was quantised";
    EXPECT_NEAR(EndTick(1), 9.0f, 1e-3) << "a note outside voices 0 to 3 was quantised";

    for (const auto& [numerator, denominator] : {std::pair<uint16_t, uint16_t>{0, 4}, {1, 64}}) {
        SCOPED_TRACE(numerator);
        ResetTable();
        MakeTrack({{0.0f, 0.1f, 60}}, {2.0f, 4.0f}, numerator, denominator);
        QuantiseNotationDurations(BarRange{0, 1}, TimeSig(numerator, denominator));
        EXPECT_FLOAT_EQ(Note(0).sortedEnd, 0.1f) << "a metre without ticks had its notes changed";
    }
}

}  // namespace
