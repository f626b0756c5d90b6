// The analysed and displayed frequency ranges: set only for the current track (or any while none is
// current), the top of the analysis from the track's rate, the display top from the edit mode, and the
// visible range reset or slid down under the display top, with the pitch numbers following.
#include <gtest/gtest.h>

#include "analysis_track_fixture.h"
#include "document/harmonics/frequency_pitch.h"

namespace {

using FrequencyRange = AnalysisTrackFixture;

// Puts recognisable values into every global the range setting writes.
void MarkRanges() {
    // None of these six values equals a result the tests expect, so a value that survives a call
    // shows that nothing was written, and a changed one shows that the call went through.
    DLLowestFrequency = 1.0f;
    DLHighestFrequency = 2.0f;
    FullFreqRange[0] = 3.0f;
    FullFreqRange[1] = 4.0f;
    ViewFreqRange[0] = 5.0f;
    ViewFreqRange[1] = 6.0f;
}

TEST_F(FrequencyRange, AnotherTrackThanTheCurrentOneChangesNothing) {
    // The test never sets DLCurrentTrack itself; it relies on the fixture leaving track 0 current,
    // which makes track 1 the other one.
    MakeTrack(0, 48000, 0);
    MakeTrack(1, 96000, 0);
    MarkRanges();
    // With a track current, "no track" (-1) is refused just like another track. Both calls run
    // before the checks, so a write by either would show.
    DLTrackSetFrequencyRange(-1, 1);
    DLTrackSetFrequencyRange(1, 1);
    EXPECT_FLOAT_EQ(DLLowestFrequency, 1.0f) << "a range was set for a track that is not current";
    EXPECT_FLOAT_EQ(DLHighestFrequency, 2.0f) << "a range was set for a track that is not current";
    EXPECT_FLOAT_EQ(FullFreqRange[1], 4.0f) << "the pitch axis changed for a track that is not current";
    EXPECT_FLOAT_EQ(ViewFreqRange[0], 5.0f) << "the visible range changed for a track that is not current";

    // The same call for the current track goes through, so the unchanged values above come from
    // the track check and not from a call that does nothing.
    DLTrackSetFrequencyRange(0, 1);
    EXPECT_FLOAT_EQ(DLLowestFrequency, 21.0f) << "the current track should set the lowest frequency";
    EXPECT_FLOAT_EQ(DLHighestFrequency, 24000.0f) << "48000 Hz analyses up to 24000 Hz";
}

TEST_F(FrequencyRange, WithoutCurrentTrackAnyTrackOrNoneSetsIt) {
    MakeTrack(1, 96000, 0);
    // Must come after MakeTrack and before the calls: with no current track, both -1 and track 1
    // are accepted below.
    DLCurrentTrack = -1;
    MarkRanges();
    DLTrackSetFrequencyRange(-1, 1);
    EXPECT_FLOAT_EQ(DLLowestFrequency, 21.0f) << "no track: lowest frequency";
    EXPECT_FLOAT_EQ(DLHighestFrequency, 22050.0f) << "no track: the default top";
    EXPECT_FLOAT_EQ(FullFreqRange[0], 21.0f) << "no track: the pitch axis floor";
    EXPECT_FLOAT_EQ(FullFreqRange[1], 4434.0f) << "no track: the display top";
    EXPECT_FLOAT_EQ(ViewFreqRange[0], 21.0f) << "reset: the visible floor";
    EXPECT_FLOAT_EQ(ViewFreqRange[1], 4434.0f) << "reset: the visible top";
    EXPECT_NEAR(FullPitchRange[0], 16.3315f, 1e-4) << "pitch number of 21 Hz";
    EXPECT_NEAR(FullPitchRange[1], 108.9964f, 1e-4) << "pitch number of 4434 Hz";
    EXPECT_NEAR(ViewPitchRange[0], 16.3315f, 1e-4) << "visible pitch floor";
    EXPECT_FLOAT_EQ(FrequencyLimitLow, 21.0f) << "the pitch-edit limits should follow the axis";
    EXPECT_FLOAT_EQ(FrequencyLimitHigh, 4434.0f) << "the pitch-edit limits should follow the axis";

    DLTrackSetFrequencyRange(1, 1);
    // Half of 96000 would be 48000, so this result comes from the upper cap and not from the rate.
    EXPECT_FLOAT_EQ(DLHighestFrequency, 24000.0f) << "96000 Hz still analyses only up to 24000 Hz";
}

TEST_F(FrequencyRange, VisibleRangeSlidesUnderTheDisplayTop) {
    struct Row {
        const char* name;
        uint32_t editMode;
        float low, high;                // visible range before
        float wantLow, wantHigh;        // and after
    };
    // A range reaching over the display top moves down by the excess and keeps its width:
    // 3000..5000 is 566 over 4434, giving 2434..4434. For 1000..6000 the excess is 1566, which
    // would put the floor at -566, so it stops at 21 and the range narrows.
    const Row rows[] = {
        {"1000..6000 floors at 21", kEditModeMoveResize, 1000.0f, 6000.0f, 21.0f, 4434.0f},
        {"3000..5000 slides down", kEditModeMoveResize, 3000.0f, 5000.0f, 2434.0f, 4434.0f},
        {"a range under the top stays", kEditModeMoveResize, 100.0f, 4000.0f, 100.0f, 4000.0f},
        {"a range at the top stays", kEditModeMoveResize, 300.0f, 4434.0f, 300.0f, 4434.0f},
        {"unpitched mode shows up to 20000", kEditModeUnpitched, 3000.0f, 5000.0f, 3000.0f, 5000.0f},
        {"unpitched mode slides from 20000", kEditModeUnpitched, 9000.0f, 22000.0f, 7000.0f, 20000.0f},
    };
    MakeTrack(0, 44100, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditMode = row.editMode;
        ViewFreqRange[0] = row.low;
        ViewFreqRange[1] = row.high;
        // The 0 asks for no reset, so the range just stored is the one adjusted.
        DLTrackSetFrequencyRange(0, 0);
        EXPECT_FLOAT_EQ(ViewFreqRange[0], row.wantLow) << "wrong visible floor";
        EXPECT_FLOAT_EQ(ViewFreqRange[1], row.wantHigh) << "wrong visible top";
        EXPECT_FLOAT_EQ(ViewPitchRange[0], FreqToPitch(row.wantLow, 440.0f)) << "visible pitch floor";
        EXPECT_FLOAT_EQ(FullFreqRange[1], row.editMode == kEditModeUnpitched ? 20000.0f : 4434.0f)
            << "wrong display top for the edit mode";
    }
    // Reads what the last row left behind, so that row has to stay an unpitched one.
    EXPECT_NEAR(FullPitchRange[1], 135.0762f, 1e-4) << "pitch number of 20000 Hz";
}

TEST_F(FrequencyRange, ResetShowsTheWholeAxis) {
    MakeTrack(0, 44100, 0);
    EditMode = kEditModeUnpitched;
    // 500..900 already fits under 20000 and would stay put without a reset, so only the reset
    // argument can widen it.
    ViewFreqRange[0] = 500.0f;
    ViewFreqRange[1] = 900.0f;
    DLTrackSetFrequencyRange(0, 1);
    EXPECT_FLOAT_EQ(ViewFreqRange[0], 21.0f) << "reset should show from 21 Hz";
    EXPECT_FLOAT_EQ(ViewFreqRange[1], 20000.0f) << "reset in unpitched mode should show up to 20000 Hz";
}

}  // namespace
