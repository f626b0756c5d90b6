// The pitch axis: the conversions between frequency, note number, staff step and note name; the axis
// layout's height floor and its fall-back to the track's own bounds; and the rows and frequencies of the
// logarithmic and the edit-mode-64 mappings, the latter read from its table above and below the axis.
#include <gtest/gtest.h>

#include <string>

#include "document/harmonics/frequency_pitch.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "document/notes/note_names.h"
#include "editor/view/pitch_axis_layout.h"
#include "platform/window_calls.h"

namespace {

// Fixture for the tests that build an axis. PitchAxisLayout takes its input from globals, so each
// test changes StoredViewBounds, ViewFreqRange or EditMode first and asks for the layout
// afterwards; an axis obtained earlier keeps its old numbers.
class PitchAxisTest : public testing::Test {
protected:
    void SetUp() override {
        // The third member carries the vertical extent: the tests derive the axis height from 700,
        // not from 1000.
        StoredViewBounds = Rect32{0, 0, 700, 1000};
        ViewFreqRange[0] = 20.0f;
        ViewFreqRange[1] = 4434.0f;
        EditMode = kEditModeMoveResize;
    }
    void TearDown() override {
        StoredViewBounds = Rect32{};
        ViewFreqRange[0] = 20.0f;
        ViewFreqRange[1] = 4434.0f;
        // SetUp leaves the full range alone, but one test overwrites it, so it is put back here
        // with the rest.
        FullFreqRange[0] = 33.0f;
        FullFreqRange[1] = 2217.0f;
        EditMode = kEditModeMoveResize;
    }
};

std::u16string Name(int32_t note, int32_t transposition, bool octave = true) {
    // Zero-filled, so a note without a name reads back as an empty string even if nothing is
    // written.
    char16_t buffer[kNoteNameCapacity] = {};
    PitchToNoteName(note, transposition, buffer, octave, NoteNameTable);
    return buffer;
}

TEST(PitchConversions, NotesFrequenciesAndNamesAgree) {
    EXPECT_EQ(FreqToMidiNote(440.0f, 440.0f), 69);
    EXPECT_EQ(FreqToMidiNote(261.63f, 440.0f), 60);
    EXPECT_FLOAT_EQ(MidiNoteToFreq(69, 440.0f), 440.0f);
    EXPECT_NEAR(MidiNoteToFreq(60, 440.0f), 261.6256f, 1e-3f);
    EXPECT_EQ(FreqToMidiNote(MidiNoteToFreq(21, 440.0f), 440.0f), 21) << "A0 should come back as itself";
    struct Row {
        int32_t note;
        int32_t transposition;
        bool octave;
        std::u16string name;
    };
    // The transposition is added before naming: 58 + 2 gives 60, C4, while 11 - 12 gives -1, which
    // has no name. The octave is note / 12 - 1, so 21 is in octave 0 and 108 in octave 8.
    const Row rows[] = {
        {60, 0, true, u"C4"}, {61, 0, true, u"C#4"}, {63, 0, true, u"Eb4"}, {70, 0, true, u"Bb4"},
        {58, 2, true, u"C4"}, {-1, 0, true, u""},    {11, -12, true, u""},  {66, 0, false, u"F#"},
        {21, 0, true, u"A0"}, {108, 0, true, u"C8"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Name(r.note, r.transposition, r.octave), r.name)
            << "note " << r.note << " transposed by " << r.transposition;
    }
}

TEST(PitchConversions, StaffStepsCountLettersNotSemitones) {
    struct Row {
        uint8_t note;
        int32_t transposition;
        uint8_t step;
        int8_t accidental;
    };
    // A step is seven per octave plus the letter counted from C: note 71 gives 5 * 7 + 6 = 41. The
    // last row expects the same 35 as untransposed C4, so a transposition must not simply move the
    // step to D4's 36.
    const Row rows[] = {
        {60, 0, 35, 0},   // C4
        {61, 0, 35, 1},   // C#4 shares C's line
        {62, 0, 36, 0},   // D4
        {63, 0, 37, -1},  // Eb4 shares E's line
        {64, 0, 37, 0},   // E4
        {71, 0, 41, 0},   // B4
        {72, 0, 42, 0},   // C5: one octave up is seven steps
        {60, 2, 35, 0},   // C4 written two semitones up starts from D
    };
    for (const Row& r : rows) {
        // No row expects 9, so a call that leaves the accidental unwritten fails.
        int8_t accidental = 9;
        EXPECT_EQ(StaffStepOfNote(r.note, r.transposition, &accidental), r.step) << "note " << int(r.note);
        EXPECT_EQ(accidental, r.accidental) << "accidental of note " << int(r.note);
    }
    uint8_t step = 0;
    float fraction = 1.0f;
    // 452 Hz lies about 0.47 of a semitone above A4, just under the half that would round it to
    // note 70. The accidental pointer may be null.
    EXPECT_EQ(FreqToStaffStep(0, 452.0f, &step, nullptr, &fraction), 69);
    EXPECT_EQ(step, 40) << "A4's staff step";
    EXPECT_NEAR(fraction, FreqToPitch(452.0f, 440.0f) - 69.0f, 1e-5f) << "the part of a semitone off the note";
}

TEST_F(PitchAxisTest, TheAxisFillsTheViewBetweenItsMarginsAndHasAFloor) {
    PitchAxis axis = PitchAxisLayout();
    EXPECT_EQ(axis.height, 700 - 67 - 40) << "a 700-point view without a lower pane";
    EXPECT_EQ(FreqToY(axis, 4434.0f), 67) << "the top frequency lies on the axis' top row";
    // With a height of 593 this is row 660, one past the last row that the table test below reads.
    EXPECT_EQ(FreqToY(axis, 20.0f), 67 + axis.height) << "the bottom frequency lies on its bottom row";
    EXPECT_EQ(FreqToYLog(axis.height, 0.0f, axis.logScale, axis.logLow), -1) << "0 Hz has no row";
    // The range spans about 7.8 octaves over 593 rows, so one row is roughly 0.9 percent in
    // frequency and the tolerance allows for about one row of rounding.
    EXPECT_NEAR(YToFreq(FreqToY(axis, 440.0f), axis), 440.0f, 440.0f * 0.01f) << "a row maps back to its pitch";
    // The margins would leave only 150 - 67 - 40 = 43 rows, so the floor decides the height.
    StoredViewBounds = Rect32{0, 0, 150, 1000};
    axis = PitchAxisLayout();
    EXPECT_EQ(axis.height, 120) << "a low view still gets a 120-row axis";
}

TEST_F(PitchAxisTest, UnsetBoundsTakeTheTracksOwn) {
    // A negative bound counts as unset. The low bound of 21 Hz differs from both the fixture's 20
    // and the usual 33, so the result shows where it came from.
    ViewFreqRange[0] = -1.0f;
    ViewFreqRange[1] = -1.0f;
    FullFreqRange[0] = 21.0f;
    FullFreqRange[1] = 4434.0f;
    const PitchAxis axis = PitchAxisLayout();
    EXPECT_FLOAT_EQ(axis.fLow, 21.0f);
    EXPECT_FLOAT_EQ(axis.fHigh, 4434.0f);
    EXPECT_EQ(axis.stepLow, StaffStepOfNote(FreqToMidiNote(21.0f, 440.0f), 0, nullptr));
}

TEST_F(PitchAxisTest, TheUnpitchedModeReadsItsTableAcrossTheAxis) {
    EditMode = kEditModeUnpitched;
    ViewFreqRange[0] = 20.0f;
    ViewFreqRange[1] = 20000.0f;
    // Marked stale before the layout call, so that the rows read below belong to this range and
    // not to a table built earlier.
    PitchAxisTableStale = 1;
    const PitchAxis axis = PitchAxisLayout();
    const float top = YToFreq(67, axis);
    const float bottom = YToFreq(67 + axis.height - 1, axis);
    EXPECT_FLOAT_EQ(YToFreq(0, axis), top) << "a row above the axis reads its top row";
    EXPECT_FLOAT_EQ(YToFreq(5000, axis), bottom) << "a row below the axis reads its bottom row";
    EXPECT_GT(top, 19000.0f) << "the top row lies near the range's top";
    EXPECT_LT(bottom, 60.0f) << "the bottom row lies near the range's bottom";
    for (float f : {100.0f, 1000.0f, 5000.0f, 15000.0f}) {
        const int32_t row = FreqToY(axis, f);
        EXPECT_NEAR(YToFreq(row, axis), f, f * 0.05f) << f << " Hz should come back from its row " << row;
    }
    // Starts above every frequency in the range so the first row passes; equal neighbours are
    // accepted, only a rise fails.
    float previous = 1e9f;
    for (int32_t row = 67; row < 67 + axis.height; ++row) {
        const float f = YToFreq(row, axis);
        EXPECT_LE(f, previous) << "frequencies must fall row by row, at row " << row;
        previous = f;
    }
}

}  // namespace
