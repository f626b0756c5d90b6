// The scale track of a fixture Fep: which segment is in force when and for which layers, the label and
// its colour, the in-scale mask, the key signature in force, harmony offsets and the scale step of a
// nudged note.
#include <gtest/gtest.h>

#include <string>

#include "gui/toolkit/guide_view_flags.h"
#include "document/timing/scale_harmony_offsets.h"
#include "notation/scale_segments.h"
#include "platform/editor_setting_values.h"
#include "scale_track_fixture.h"

namespace {

// The conversion to u16string reads up to the terminator, so ScaleNameAtTime has to leave one
// within the 64 characters. The call's own return value goes out through result, because the text
// alone cannot tell which segment was found.
std::u16string Label(int32_t track, float time, int32_t* result = nullptr, RGBColor* colour = nullptr) {
    char16_t buffer[64];
    const int32_t r = ScaleNameAtTime(buffer, 64, track, kAnyLayerId, colour, time);
    if (result != nullptr) *result = r;
    return buffer;
}

}  // namespace

class ScaleTrackQueries : public ScaleTrackFixture {};

// The value returned with the label is the start bar line of the segment in force, not its index
// in the table: the segment at index 0 gives -1 here and the one at index 1 gives 1.
TEST_F(ScaleTrackQueries, SegmentsComeIntoForceJustBeforeTheirBarLine) {
    const int32_t track = AddScaleTrack({0}, {2.0f, 4.0f, 6.0f, 8.0f});
    AppendSegment(track, -1, 1, 0);   // C Major from the start
    AppendSegment(track, 1, 4, 9);    // A Natural Minor from bar line 1 (4 s)
    // Four bar lines have the indexes 0 to 3, so 4 is the first index past the end. The check at
    // 100 s would find this segment if the bound were off by one.
    AppendSegment(track, 4, 9, 4);    // at the bar count: never in force
    int32_t result = 0;
    EXPECT_EQ(Label(track, 0.0f, &result), u"C Major") << "a segment at -1 is not in force from the start";
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Label(track, 3.99f), u"C Major") << "the next segment came into force too early";
    EXPECT_EQ(Label(track, 3.9995f, &result), u"A Natural Minor")
        << "a segment must be in force 0.001 s before its bar line";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Label(track, 100.0f), u"A Natural Minor") << "a segment past the bar count came into force";
    EXPECT_TRUE(ScaleInForceAtTime(track, kAnyLayerId, 0.0f));
}

// Two states without a scale are kept apart: no segments at all gives -1 and an offer to set a
// scale, while a first segment that starts later gives -2 and Chromatic. As -1 is also the answer
// for a segment that starts at -1, a caller cannot take it alone as a sign that no segment exists.
TEST_F(ScaleTrackQueries, BeforeTheFirstSegmentTheScaleIsChromatic) {
    const int32_t track = AddScaleTrack({0}, {2.0f, 4.0f});
    int32_t result = 0;
    EXPECT_EQ(Label(track, 1.0f, &result), u"Set Musical Scale") << "a Fep without segments must offer one";
    EXPECT_EQ(result, -1);
    AppendSegment(track, 1, 1, 7);
    EXPECT_EQ(Label(track, 1.0f, &result), u"Chromatic") << "before the first segment the label is Chromatic";
    EXPECT_EQ(result, -2);
    uint8_t mask[12];
    EXPECT_EQ(ScaleMaskAtTime(mask, track, kAnyLayerId, 1.0f), -2);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(mask[i], 1) << "before the first segment every pitch is in scale";
    EXPECT_FALSE(ScaleInForceAtTime(track, kAnyLayerId, 1.0f)) << "no scale has started yet";
    // The mask still holds twelve ones from the call before, so the zeros checked next prove that
    // a bad track index clears the array and does not just leave it alone.
    EXPECT_EQ(ScaleMaskAtTime(mask, 700, kAnyLayerId, 1.0f), -1);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(mask[i], 0) << "a bad track must give an empty mask";
}

// The mean is taken in two steps, first over the layers of a segment and then over the segments,
// so a segment counts once however many layers it lists. Red is (200 + 0) / 2 = 100; a mean over
// the three layers would give 66.
TEST_F(ScaleTrackQueries, TwoSegmentsAtOneBarShowMixedScalesInTheirMeanColour) {
    const int32_t track = AddScaleTrack({1, 2, 3}, {2.0f, 4.0f});
    LayerAt(track, 0).colour = MakeRGBColor(200, 0, 0);
    LayerAt(track, 1).colour = MakeRGBColor(0, 100, 0);
    LayerAt(track, 2).colour = MakeRGBColor(0, 0, 90);
    AppendSegment(track, 0, 1, 0, {1});
    AppendSegment(track, 0, 2, 9, {2, 3});
    RGBColor colour{};
    EXPECT_EQ(Label(track, 2.5f, nullptr, &colour), u"Mixed Scales") << "two scales at one bar line must show mixed";
    // Segment colours: (200, 0, 0) and the mean of (0, 100, 0) and (0, 0, 90) = (0, 50, 45).
    EXPECT_EQ(RGBColorRed8(colour), 100u) << "the label colour is not the mean of the segments' colours";
    EXPECT_EQ(RGBColorGreen8(colour), 25u);
    // Blue is (0 + 45) / 2 = 22.5, and the fraction is dropped.
    EXPECT_EQ(RGBColorBlue8(colour), 22u);

    // With layer 2 selected just the second segment counts, so the label names its scale again.
    // Its colour is still the mean of both layers it lists, 2 and 3, although 3 is not selected:
    // green stays (100 + 0) / 2 = 50.
    SelectLayers(track, {2});
    EXPECT_EQ(Label(track, 2.5f, nullptr, &colour), u"A Harmonic Minor")
        << "a segment of unselected layers must not count while a layer is selected";
    EXPECT_EQ(RGBColorGreen8(colour), 50u);
    uint32_t scale = 0, key = 0;
    // Layer 2 is still selected, yet a layer id given by the caller decides the search, so the
    // segment of layer 1 is found. The 0 returned is its start bar line.
    EXPECT_EQ(ScaleSegmentAtTime(&scale, &key, track, 1, nullptr, 0, nullptr, 2.5f), 0);
    EXPECT_EQ(scale, 1u) << "asking for layer 1 must find the segment that lists layer 1";
}

TEST_F(ScaleTrackQueries, SegmentsApplyToSelectedLayersOrToAnyWhenNoneIsSelected) {
    const int32_t track = AddScaleTrack({1, 2}, {2.0f});
    AppendSegment(track, 0, 1, 0, {2});
    // Passing false for forAll makes the fixture allocate a list and leave its count at 0. That
    // differs from the next segment, whose list pointer stays null: an empty list applies to no
    // layer, a null one to every layer.
    AppendSegment(track, 0, 1, 0, {}, false);  // an empty list
    AppendSegment(track, 0, 1, 0);             // no list: every layer
    AppendSegment(track, 0, 1, 0, {40});       // a layer the track does not have
    SelectLayers(track, {1});
    EXPECT_FALSE(ScaleSegmentHasLayer(&SegmentAt(track, 0), track)) << "a segment of an unselected layer applied";
    // An empty id list clears the selected flag on each layer of the track.
    SelectLayers(track, {});
    EXPECT_TRUE(ScaleSegmentHasLayer(&SegmentAt(track, 0), track)) << "with no selection any listed layer applies";
    EXPECT_FALSE(ScaleSegmentHasLayer(&SegmentAt(track, 1), track)) << "an empty layer list applied";
    EXPECT_TRUE(ScaleSegmentHasLayer(&SegmentAt(track, 2), track)) << "a segment without a list must apply";
    EXPECT_FALSE(ScaleSegmentHasLayer(&SegmentAt(track, 3), track)) << "a segment of a missing layer applied";
    EXPECT_EQ(RGBColorRed8(ScaleSegmentColour(&SegmentAt(track, 3), track)), 255u)
        << "a segment naming no layer of the track must be white";
}

// Positive results count sharps and negative ones flats. The default of 3 differs from each value
// expected of a segment, so a lookup that wrongly fell back to it would show.
TEST_F(ScaleTrackQueries, KeySignaturesComeFromTheRelativeMajor) {
    const int32_t track = AddScaleTrack({0}, {2.0f, 4.0f, 6.0f});
    EXPECT_EQ(KeySignatureAtTime(track, 3, 1.0f), 3) << "without a segment the default must be given";
    AppendSegment(track, -1, 4, 9);   // A Natural Minor
    AppendSegment(track, 0, 9, 4);    // E Dorian Mode
    AppendSegment(track, 1, 1, 6);    // F#/Gb Major
    AppendSegment(track, 2, 1, 40);   // a key no table holds
    EXPECT_EQ(KeySignatureAtTime(track, 3, 1.0f), 0) << "A minor must have no accidentals";
    EXPECT_EQ(KeySignatureAtTime(track, 3, 3.0f), 1) << "E Dorian must take G major's one sharp";
    EXPECT_EQ(KeySignatureAtTime(track, 3, 5.0f), -6) << "F#/Gb major must be written with six flats";
    EXPECT_EQ(KeySignatureAtTime(track, 3, 7.0f), 0) << "a key outside 0..11 must read as C";
    // A bad track gives 0 and not the default passed in; the default is for a valid track without
    // a segment.
    EXPECT_EQ(KeySignatureAtTime(700, 3, 1.0f), 0) << "a bad track must give 0";
}

// Offsets are semitones from the note to the chord tones, nearest first, and the flag after the
// choice picks the side. For E at 64 with chord I, the tones above are C 72, E 76 and G 79, giving
// 8, 12 and 15; below they are G 55, E 52 and C 48, giving -9, -12 and -16.
TEST_F(ScaleTrackQueries, HarmonyOffsetsFollowTheChordOfTheKey) {
    const int32_t track = AddScaleTrack({0}, {2.0f});
    AppendSegment(track, -1, 1, 0);  // C Major
    DLNoteData body{};
    body.layerBlock[0].layerId = 0;
    float out[8] = {};
    ASSERT_EQ(ScaleHarmonyOffsets(0.5f, &body, 64.0f, 0, false, out, 8, track), 3u);
    EXPECT_FLOAT_EQ(out[0], 8.0f) << "E in C major: chord I must give C above";
    EXPECT_FLOAT_EQ(out[1], 12.0f);
    EXPECT_FLOAT_EQ(out[2], 15.0f);
    ASSERT_EQ(ScaleHarmonyOffsets(0.5f, &body, 64.0f, 0, true, out, 8, track), 3u);
    EXPECT_FLOAT_EQ(out[0], -9.0f) << "offsets below must be sorted by size";
    EXPECT_FLOAT_EQ(out[1], -12.0f);
    EXPECT_FLOAT_EQ(out[2], -16.0f);
    // E's row holds I, vi, iii: a choice past it takes iii (E G B).
    ASSERT_EQ(ScaleHarmonyOffsets(0.5f, &body, 63.6f, 9, false, out, 8, track), 3u);
    EXPECT_FLOAT_EQ(out[0], 12.0f) << "a choice past the row must take its last chord";
    EXPECT_FLOAT_EQ(out[1], 15.0f);
    EXPECT_FLOAT_EQ(out[2], 19.0f);
    EXPECT_EQ(ScaleHarmonyOffsets(0.5f, &body, 61.0f, 0, false, out, 8, track), 0u)
        << "a note outside the key must have no chord";
    // D has a three-note chord, but the array length passed is 2, so the third offset is neither
    // written nor counted.
    EXPECT_EQ(ScaleHarmonyOffsets(0.5f, &body, 62.0f, 1, false, out, 2, track), 2u)
        << "the capacity must bound the offsets written";
}

// Both the setting and the visible guides are needed for snapping. A target outside the scale is
// moved further in the direction of the nudge: 64 + 2 is F#, so the step grows to 3 for G, and 64
// - 1 is D#, so it becomes -2 for D.
TEST_F(ScaleTrackQueries, NudgedNotesStepToTheScaleOnlyWhileGuidesSnap) {
    const int32_t track = AddScaleTrack({0}, {2.0f});
    AppendSegment(track, -1, 1, 0);  // C Major
    DLNote note{};
    note.placementStart = 0.5f;
    note.placementEnd = 1.0f;
    note.part.pitch = 64.2f;  // E
    // These are globals shared with other tests. The checks below use EXPECT, which carries on
    // after a failure, so the lines at the end that put them back are still reached.
    const bool snap = DLSettings.snapToSemitoneGuides;
    DLSettings.snapToSemitoneGuides = true;
    ShowSemitoneGuides = 0;
    EXPECT_EQ(ScaleSnapPitchStep(&note, 2, track, kAnyLayerId), 2) << "without guides the step must stay";
    ShowSemitoneGuides = 1;
    EXPECT_EQ(ScaleSnapPitchStep(&note, 2, track, kAnyLayerId), 3) << "E up two must land on G";
    EXPECT_EQ(ScaleSnapPitchStep(&note, -1, track, kAnyLayerId), -2) << "E down one must skip D# and land on D";
    DLSettings.snapToSemitoneGuides = false;
    EXPECT_EQ(ScaleSnapPitchStep(&note, 2, track, kAnyLayerId), 2) << "without snapping the step must stay";
    DLSettings.snapToSemitoneGuides = snap;
    ShowSemitoneGuides = 0;
}

TEST_F(ScaleTrackQueries, StoredValuesOutsideTheTablesReadAsChromaticOnC) {
    const int32_t track = AddScaleTrack({0}, {2.0f});
    AppendSegment(track, -1, 400, 50);  // as a damaged project file may hold
    // Starting both at 99 shows that the zeros checked below were written by the call. The segment
    // itself still counts as found, hence the -1 of its start bar line.
    uint32_t scale = 99, key = 99;
    EXPECT_EQ(ScaleSegmentAtTime(&scale, &key, track, kAnyLayerId, nullptr, 0, nullptr, 0.5f), -1);
    EXPECT_EQ(scale, 0u) << "a scale outside the table must read as chromatic";
    EXPECT_EQ(key, 0u) << "a key outside 0..11 must read as C";
    EXPECT_EQ(Label(track, 0.5f), u"Chromatic");
    DLNoteData body{};
    float out[4];
    EXPECT_EQ(ScaleHarmonyOffsets(0.5f, &body, 64.0f, 0, false, out, 4, track), 3u)
        << "harmony offsets must read the damaged segment as C";
}
