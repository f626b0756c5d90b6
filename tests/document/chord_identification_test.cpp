// Chords told from the pitch classes of their notes: the kind and inversion of triads and seventh
// chords in every position, the root derived from them, and masks that are no chord. Without a current
// track the refresh leaves the chord-group tables empty.
#include <gtest/gtest.h>

#include <initializer_list>

#include "document/notes/note_chord_groups.h"

namespace {

// Sets one bit for each pitch class, so order and repeats make no difference: {0, 4, 7} gives 1 +
// 16 + 128 = 145.
uint16_t MaskOf(std::initializer_list<int> classes) {
    uint16_t mask = 0;
    for (int c : classes) mask |= static_cast<uint16_t>(1u << c);
    return mask;
}

TEST(ChordIdentification, KindInversionAndRootOfEachShape) {
    struct Row {
        const char* name;
        uint16_t mask;
        uint8_t kind;
        uint8_t inversion;
        int8_t root;
    };
    // A mask knows no octaves, so the inversion is counted from the lowest class number present,
    // not from the lowest sounding note. A minor holds 0, 4 and 9; the lowest, C, is its third,
    // hence inversion 1. The augmented triad is evenly spaced by four semitones, so any member
    // could be the root and the lowest one is taken.
    const Row rows[] = {
        {"C major", MaskOf({0, 4, 7}), kChordMajor, 0, 0},
        {"A minor: C is its third", MaskOf({9, 0, 4}), kChordMinor, 1, 9},
        {"G major: D is its fifth", MaskOf({7, 11, 2}), kChordMajor, 2, 7},
        {"B diminished: D is its third", MaskOf({11, 2, 5}), kChordDiminished, 1, 11},
        {"C augmented reads as root position", MaskOf({0, 4, 8}), kChordAugmented, 0, 0},
        {"G dominant seventh: D is its fifth", MaskOf({7, 11, 2, 5}), kChordMajor | kChordSeventh, 2, 7},
        {"C major seventh", MaskOf({0, 4, 7, 11}), kChordMajor | kChordSeventh | kChordMajorSeventh, 0, 0},
        {"D minor seventh: C is its seventh", MaskOf({2, 5, 9, 0}), kChordMinor | kChordSeventh, 3, 2},
        {"B half-diminished: D is its third", MaskOf({11, 2, 5, 9}), kChordDiminished | kChordSeventh, 1, 11},
        {"two classes are no chord", MaskOf({0, 7}), 0, kChordNoInversion, -1},
        {"a cluster is no chord", MaskOf({0, 1, 2}), 0, kChordNoInversion, -1},
        {"five classes are no chord", MaskOf({0, 2, 4, 7, 9}), 0, kChordNoInversion, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 99 is none of the expected answers, so a call that leaves the inversion unwritten fails,
        // also for masks that are no chord.
        uint8_t inversion = 99;
        const uint8_t kind = ChordKindOfMask(row.mask, &inversion);
        EXPECT_EQ(kind, row.kind) << "the chord kind is wrong";
        EXPECT_EQ(inversion, row.inversion) << "the inversion is wrong";
        // The root follows from the inversion: for A minor the lowest class 0 is a minor third
        // above the root, and 0 - 3 + 12 is 9.
        EXPECT_EQ(ChordRootOf(row.mask, kind, inversion), row.root) << "the root is wrong";
    }
}

TEST(ChordIdentification, WithoutACurrentTrackTheAnalysisLeavesTheTablesEmpty) {
    AnalyseHarmony();
    EXPECT_TRUE(NoteChordGroupTable.empty()) << "chord groups appeared without a track";
    EXPECT_TRUE(NotePhraseTable.empty()) << "phrases appeared without a track";
}

}  // namespace
