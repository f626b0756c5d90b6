// The note frequency table and what it tells of resolution: the lowest note whose semitone step a
// resolution still tells apart (40000 Hz when none does), and the window length that resolves notes
// down to 82.5 Hz at 22050 Hz.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/note_frequency_table.h"

namespace {

TEST(NoteFrequencyTable, HoldsTheEqualTemperedMidiNotes) {
    EXPECT_FLOAT_EQ(DLNoteFrequency(69), 440.0f) << "note 69 is not A 440";
    EXPECT_FLOAT_EQ(DLNoteFrequency(9), 13.75f) << "note 9 is not 13.75 Hz";
    EXPECT_NEAR(DLNoteFrequency(0), 8.1757989f, 1e-5) << "the lowest note is off";
    EXPECT_NEAR(DLNoteFrequency(127), 12543.854f, 0.01) << "the highest note is off";
    EXPECT_EQ(DLNoteFrequency(128), 0.0f) << "a note past the table gave a frequency";
}

TEST(LowestResolvedNote, FindsTheFirstStepAtLeastTheResolution) {
    struct Row {
        const char* name;
        float resolution;
        float scale;
        float expected;
    };
    const Row rows[] = {
        {"43.07 Hz resolves from F#5 (note 78)", 43.06640625f, 1.0f, DLNoteFrequency(78)},
        {"2.69 Hz resolves from F#1 (note 30)", 2.691650390625f, 1.0f, DLNoteFrequency(30)},
        {"a scale of 2 halves every step", 21.533203125f, 2.0f, DLNoteFrequency(78)},
        {"a resolution finer than every step: the first note", 0.1f, 1.0f, DLNoteFrequency(0)},
        {"above every step (about 704 Hz): none", 705.0f, 1.0f, kNoNoteResolved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(DLLowestResolvedNote(row.resolution, row.scale), row.expected)
            << "the wrong note was found for the resolution";
    }
    EXPECT_NEAR(DLNoteFrequency(78), 739.99f, 0.01) << "note 78 is not about 739.99 Hz";
    EXPECT_NEAR(DLNoteFrequency(30), 46.25f, 0.01) << "note 30 is not about 46.25 Hz";
}

TEST(WindowLengthForBass, IsSixteenHopsOf256At22050) {
    EXPECT_FLOAT_EQ(DLWindowLengthForBass(), static_cast<float>(256.0 * 16.0 / 22050.0))
        << "the bass window is not 16 hops of 256 samples at 22050 Hz";
}

}  // namespace
