// Key and scale detection on small fixture tracks: the candidates and their scores for plain pitch
// sets, the relative-minor rule, ties, six accidentals, the first-50-notes rule without an end, the
// frame-by-frame weighting of short notes, the opening bars and the transposition of signatures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/notes/note_data.h"
#include "notation/key_detection.h"
#include "scale_track_fixture.h"

namespace {

constexpr uint8_t kByFrames = 0x80;
constexpr uint8_t kEqualWeight = 0x10;

struct PitchedNote {
    float start;
    float end;
    int32_t pitch;  // MIDI
};

float FrequencyOfKey(int32_t pitch) { return 440.0f * std::pow(2.0f, (pitch - 69) / 12.0f); }

}  // namespace

class KeyDetection : public ScaleTrackFixture {
protected:
    // A current track of pitched notes on layer 0 whose flags byte carries the weighting bits given.
    static int32_t AddNotes(const std::vector<PitchedNote>& notes, uint8_t weighting) {
        FixtureTrack table;
        for (const PitchedNote& n : notes) {
            FixtureNote row;
            row.start = n.start;
            row.end = n.end;
            row.fundamental = FrequencyOfKey(n.pitch);
            table.notes.push_back(row);
        }
        const int32_t track = AddTrack(table, true);
        DLTrack& record = DLTracks[track];
        record.flags = static_cast<uint8_t>((record.flags & ~(kByFrames | kEqualWeight)) | weighting);
        for (uint32_t i = 0; i < notes.size(); ++i) {
            DLNote& note = NoteAt(track, i);
            note.part.pitch = static_cast<float>(notes[i].pitch);
            note.part.volume = 100;
            DLNoteData* body = note.part.body;
            const int32_t frames = NoteDataFrameCount(body);
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                for (int32_t t = 0; t < frames; ++t) body->harmonics[k]->amplitude[t] = 1000;
            }
        }
        return track;
    }

    // One note a second of each pitch, the count given, one after another.
    static std::vector<PitchedNote> Sequence(const std::vector<std::pair<int32_t, int32_t>>& pitchCounts) {
        std::vector<PitchedNote> notes;
        float t = 0.0f;
        for (const auto& [pitch, count] : pitchCounts) {
            for (int32_t i = 0; i < count; ++i, t += 1.0f) notes.push_back({t, t + 1.0f, pitch});
        }
        return notes;
    }
};

TEST_F(KeyDetection, EqualThirdsOfCMajorChooseCMajorAndMarkTheRunnersUp) {
    const int32_t track = AddNotes(Sequence({{60, 1}, {64, 1}, {67, 1}}), kEqualWeight);
    uint16_t masks[2] = {0xFFFF, 0xFFFF};
    uint8_t tonic = 99, major = 99;
    EXPECT_EQ(DetectKeyAndScale(masks, track, &tonic, &major, -1.0f, 100.0f), 0) << "C E G must read as C major";
    EXPECT_EQ(tonic, 0);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(masks[0], 0x0060) << "C major (9) and F major (8) must be marked, G major (6) not";
    EXPECT_EQ(masks[1], 0x0084) << "E minor (7) and F minor (8) must be marked";
}

TEST_F(KeyDetection, ANaturalMinorProfileIsFoundThroughItsRelativeMajor) {
    const int32_t track = AddNotes(Sequence({{69, 3}, {60, 1}, {64, 1}, {67, 1}}), kEqualWeight);
    uint16_t masks[2];
    uint8_t tonic = 99, major = 99;
    EXPECT_EQ(DetectKeyAndScale(masks, track, &tonic, &major, -1.0f, 100.0f), 0);
    EXPECT_EQ(tonic, 9) << "A natural minor must be found as A minor";
    EXPECT_EQ(major, 0);
}

TEST_F(KeyDetection, EqualScoresGoToFewerAccidentalsAndSixAreWrittenAsFlats) {
    struct Row {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> notes;
        int32_t signature, tonic, major;
    };
    const Row kRows[] = {
        // G major, F major, E minor and A minor all score 7: A minor has no accidentals.
        {"E G A", {{64, 1}, {67, 1}, {69, 1}}, 0, 9, 0},
        // G major and F major both score 26: the sharp wins.
        {"G over F", {{60, 1}, {64, 2}, {67, 3}, {69, 3}}, 1, 7, 1},
        // D major, F major and D minor all score 21: one flat beats two sharps, and the major one stays.
        {"F over D", {{62, 2}, {64, 5}, {67, 1}}, -1, 5, 1},
        {"Gb major", {{63, 1}, {66, 2}}, -6, 6, 1},
        {"Eb minor", {{63, 1}, {66, 1}}, -6, 3, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        const int32_t track = AddNotes(Sequence(row.notes), kEqualWeight);
        uint16_t masks[2];
        uint8_t tonic = 99, major = 99;
        EXPECT_EQ(DetectKeyAndScale(masks, track, &tonic, &major, -1.0f, 100.0f), row.signature)
            << "wrong key signature";
        EXPECT_EQ(tonic, row.tonic) << "wrong tonic";
        EXPECT_EQ(major, row.major) << "wrong mode";
    }
}

TEST_F(KeyDetection, WithoutAnEndOnlyTheFirstFiftyNotesCount) {
    // 50 notes of A, then 60 of F#: only the A notes may count.
    const int32_t track = AddNotes(Sequence({{69, 50}, {66, 60}, {61, 60}}), kEqualWeight);
    uint16_t open[2], bounded[2], whole[2];
    const int32_t withoutEnd = DetectKeyAndScale(open, track, nullptr, nullptr, -1.0f, -1.0f);
    const int32_t firstFifty = DetectKeyAndScale(bounded, track, nullptr, nullptr, -1.0f, 49.5f);
    const int32_t everything = DetectKeyAndScale(whole, track, nullptr, nullptr, -1.0f, 1000.0f);
    EXPECT_EQ(withoutEnd, firstFifty) << "notes after the 50th counted although no end was given";
    EXPECT_EQ(open[0], bounded[0]);
    EXPECT_EQ(open[1], bounded[1]);
    EXPECT_NE(everything, withoutEnd) << "the fixture does not tell the two windows apart";
}

TEST_F(KeyDetection, FrameByFrameShortNotesWeighLittle) {
    // C, E and G sound a second each; a C# of 1/20 s has as many frames but weighs a twentieth, under
    // the 3 % a pitch class needs to be kept.
    const int32_t track = AddNotes({{0.0f, 1.0f, 60}, {1.0f, 1.05f, 61}, {2.0f, 3.0f, 64}, {3.0f, 4.0f, 67}},
                                   kByFrames);
    uint16_t masks[2];
    uint8_t tonic = 99, major = 99;
    EXPECT_EQ(DetectKeyAndScale(masks, track, &tonic, &major, -1.0f, 100.0f), 0)
        << "a very short note outweighed the long ones";
    EXPECT_EQ(masks[0], 0x0060) << "the short C# changed the candidates";
    EXPECT_EQ(major, 1);
    uint16_t none[2] = {1, 1};
    ResetTable();
    const int32_t percussion = AddNotes({{0.0f, 1.0f, 60}}, kByFrames);
    NoteAt(percussion, 0).part.body->flags = kNoteDataPercussion;
    EXPECT_EQ(DetectKeyAndScale(none, percussion, &tonic, &major, -1.0f, 100.0f), 0);
    EXPECT_EQ(none[0], 0) << "a percussion note must not count";
    EXPECT_EQ(none[1], 0);
}

TEST_F(KeyDetection, TheOpeningKeyLooksAtTheFirstBars) {
    // Two-second bars: the window ends at bar line 6 (14 s); a G major run follows from 16 s.
    std::vector<PitchedNote> notes = Sequence({{62, 4}, {66, 4}, {69, 4}});
    for (int32_t i = 0; i < 30; ++i) notes.push_back({16.0f + i, 17.0f + i, 65});
    const int32_t track = AddNotes(notes, kEqualWeight);
    EXPECT_EQ(DetectOpeningKey(track), 0) << "a track without bar lines must give 0";
    std::vector<float> lines;
    for (int32_t i = 1; i <= 20; ++i) lines.push_back(2.0f * i);
    SetBarLines(track, lines);
    EXPECT_EQ(DetectOpeningKey(track), 2) << "D F# A in the opening bars must read as D major";
}

TEST(KeySignatureTransposition, MovesAlongTheCircleOfFifths) {
    struct Row {
        int32_t signature, semitones;
        bool invert;
        int32_t result;
    };
    const Row kRows[] = {
        {0, 7, false, 1},  {0, 1, false, -5}, {6, 0, false, 6},   {0, 2, false, 2},  {0, -2, false, -2},
        {0, 2, true, -2},  {0, 6, false, -6}, {0, -6, false, 6},  {1, 12, false, 1}, {-2, 5, false, -3},
        {4, 2, false, -6}, {0, -1, false, 5}, {-1, -13, false, 4}, {5, 1, false, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::to_string(row.signature) + " by " + std::to_string(row.semitones));
        EXPECT_EQ(static_cast<int32_t>(TransposeKeySignature(row.signature, row.semitones, row.invert)), row.result)
            << "the key signature moved wrongly";
    }
    uint8_t found = 99;
    DetectKeySignature(&found, 700, -1.0f, -1.0f);
    EXPECT_EQ(found, 0) << "no notes must read as C";
}
