// Mouse edits of temporal effect boxes on the picked palette item's entries of three selected notes:
// picking boxes (a plain click picks one, Command adds, Command on a picked box takes it out at the
// button-up unless a drag follows), pitch drags stopping at the axis' limits, strokes drawing envelope
// points with one undo step each and taking out the points they pass, erasing the last point dropping
// the envelope and the drag's end removing an entry left changing nothing, and a scale drag raising the
// scale by 1 for 10 pitch units, a track-level box's edges stopping one frame step apart and at 0, and a
// rubber band ending while a box is edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "document/selection/edit_lock.h"
#include "editor/drag/drag_action.h"
#include "document/effects/editor_band_pair.h"
#include "editor/drag/press_state.h"
#include "editor/drag/rubber_band.h"
#include "document/selection/selection_view_state.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/effects/temporal_effect_mouse.h"
#include "editor_song_fixture.h"
#include "held_modifiers.h"
#include "platform/mutex.h"
#include "document/effects/effect_entry.h"
#include "render/effects/effect_list_append.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "document/effects/palette_steps.h"
#include "document/effects/palette_table.h"
#include "storage/fep_list_lookup.h"
#include "saved_view_ranges.h"

namespace {

// Plays mouse edits on effect boxes and reads the results from the entries, the undo history, the
// picked list and the time selection. A hover sets the anchor, TemporalEffectMouse(false) is the
// press and TemporalEffectMouse(true) is a drag step, so a press has to come before its drags. A
// plain press on an unpicked box picks it; on a picked box the part under the pointer and the held
// modifiers decide between drawing, erasing, moving, resizing and scaling. Modifiers stay down for
// the lifetime of a HeldModifiers object, so the block scopes in the tests decide when keys go up.
constexpr EffectKey kEditLevelKey = 6;
constexpr EffectKey kNoEditItem = kPaletteKeyNone;

// Gives a pitch as a stored band in 1/512 units. 60 becomes 30720, but 70 becomes 35840, more than
// int16_t holds, so the bits pass through uint16_t and the field reads -29696. Checks that decode
// a band cast it back to uint16_t first.
int16_t PitchBand(float pitch) { return static_cast<int16_t>(static_cast<uint16_t>(std::lround(pitch * 512.0f))); }

// Sets up three half-second notes at 1, 2 and 3 seconds, each with a Level entry of value -6 and
// the band 60 to 70, on a pitch axis from 24 to 97. All three are selected and the entry's key is
// armed, so each has a box.
class TemporalEffectMouseEdits : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        // Pitch drags write the dragged band to this global pair, so it is kept here and restored
        // at the end.
        savedBand_[0] = EditorBandPair[0];
        savedBand_[1] = EditorBandPair[1];
        FullPitchRange[0] = ViewPitchRange[0] = 24.0f;
        FullPitchRange[1] = ViewPitchRange[1] = 97.0f;
        ViewTimeRange[0] = 0.0f;
        ViewTimeRange[1] = 7.0f;
        // The key needs a palette entry because values are worked out from slider positions
        // through it.
        ASSERT_NE(DLAddPaletteEntry(u"Level", 1, 0, kEditLevelKey, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter),
                  nullptr);
        PaletteHover = {kNoEditItem, kNoEditItem, 0, -1.0f};
        PaletteArmed = {kEditLevelKey, kNoEditItem, 0, -1.0f};
        MakeNotes({{1.0f, 0.5f, false}, {2.0f, 0.5f, false}, {3.0f, 0.5f, false}});
        for (uint32_t n = 0; n < 3; ++n) {
            DLNoteData* body = NoteAt(n).part.body;
            float values[kEffectValueSlotLimit] = {-6.0f, EffectValueUnset};
            ASSERT_EQ(EffectListAppend(kEditLevelKey, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                                       values, true, -1.0f, -1.0f, -1.0f),
                      0);
            body->effects[0].bandBottom = PitchBand(60.0f);
            body->effects[0].bandTop = PitchBand(70.0f);
        }
        Select({0, 1, 2});
        EndTemporalEffectEdit(true);
        // Holds a position in the picked list, where 0 is valid, so -1 means that no box waits for
        // removal.
        PendingPointRemoval = -1;
    }
    void TearDown() override {
        DragAction = 0;
        EndTemporalEffectEdit(true);
        // The selection lets go of the keys before the palette that holds them is freed.
        PaletteHover = PaletteArmed = {kNoEditItem, kNoEditItem, 0, -1.0f};
        DLFreeSoundPalette();
        EditorBandPair[0] = savedBand_[0];
        EditorBandPair[1] = savedBand_[1];
        EditorSong::TearDown();
    }
    float savedBand_[2] = {0.0f, 0.0f};

    // The reference points into the note's growable array, so do not keep it across adding or
    // removing an entry.
    static EffectEntry& Entry(uint32_t n) { return NoteAt(n).part.body->effects[0]; }
    static void HoverAt(float t, float p) {
        WaitForMutex(&EditMutex, kWaitForever);
        TemporalEffectHover(0, 0, t, p);
        ReleaseMutex(&EditMutex);
    }
    // A press at (t, p): the hover finds the box, then the button goes down.
    static bool PressAt(float t, float p) {
        // A hover during a drag keeps the old anchor, so the drag action has to be cleared for the
        // press to find a new box.
        DragAction = 0;
        HoverAt(t, p);
        return TemporalEffectMouse(false);
    }
    // A drag step to (t, p).
    static void DragTo(float t, float p) {
        DragAction = kDragTemporalEffect;
        // The pointer is written straight into the anchor, so the note and the part found at the
        // press stay the same through the drag.
        TemporalEffectAnchor.pointerTime = t;
        TemporalEffectAnchor.pointerPitch = p;
        TemporalEffectMouse(true);
    }
    // Presses the middle of the box, a quarter second into the note and halfway between 60 and 70,
    // away from edges and bands. A failed assertion leaves just this helper, not the test that
    // called it.
    static void Pick(uint32_t n) { ASSERT_TRUE(PressAt(NoteAt(n).start + 0.25f, 65.0f)) << "the box was not picked"; }

private:
    SavedViewRanges savedRanges;  // put back after the fixture's own tear-down
};

TEST_F(TemporalEffectMouseEdits, ABandEndingWhileABoxIsEditedLeavesAPointAtTheBoxUnlessNotesAreSelected) {
    Pick(1);
    ASSERT_NE(DLEditedEffectNode(), nullptr);
    // With no notes selected, the end of the band takes the path that shrinks the time range to a
    // point.
    Select({});
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 3.0f;
    RubberBandActive = 1;
    RubberBandEnd();
    // Note 1 starts at 2.0, so the range from 1.0 to 3.0 has to shrink to 2.25.
    EXPECT_FLOAT_EQ(NoteSelectionSet->start, NoteAt(1).start + 0.25f) << "the time selection is not at the box";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, NoteSelectionSet->start) << "the time selection is not a point";
    Select({0});
    // Read after Select, so the comparison covers just what RubberBandEnd does.
    const float end = NoteSelectionSet->end;
    RubberBandActive = 1;
    RubberBandEnd();
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, end) << "a band with notes selected lost its time range";
    // This fixture's own set-up and tear-down do not reset this global, so the test does.
    AuditionOnRelease = 0;
}

TEST_F(TemporalEffectMouseEdits, ClicksPickBoxesAndCommandClicksTakeThemOutAtTheRelease) {
    EXPECT_TRUE(PressAt(1.25f, 65.0f)) << "a click on a box was not taken";
    ASSERT_EQ(TemporalEffectPointList.count, 1u);
    EXPECT_EQ(TemporalEffectPointList.points[0].noteIndex, 0);
    ASSERT_NE(DLEditedEffectNode(), nullptr) << "the picked box under the pointer is not the edited one";
    EXPECT_EQ(DLEditedEffectNode()->noteIndex, 0);
    EXPECT_TRUE(PressAt(2.25f, 65.0f));
    ASSERT_EQ(TemporalEffectPointList.count, 1u) << "a plain click should leave only the clicked box picked";
    EXPECT_EQ(TemporalEffectPointList.points[0].noteIndex, 1);
    {
        // The three arguments are Command, Shift and Option. Command goes up at the end of this
        // block, so the press at 5.0 is a plain click.
        HeldModifiers command(true, false, false);
        EXPECT_TRUE(PressAt(3.25f, 65.0f));
        EXPECT_EQ(TemporalEffectPointList.count, 2u) << "a Command-click did not add the box";
        EXPECT_TRUE(PressAt(2.25f, 65.0f));
        // The 0 is a position in the picked list, not a note index: note 1 was picked first and
        // note 2 was added behind it.
        EXPECT_EQ(PendingPointRemoval, 0) << "a Command-click on a picked box did not mark it for the release";
        EXPECT_EQ(TemporalEffectPointList.count, 2u) << "the box left before the release";
        DragTo(2.3f, 65.0f);
        EXPECT_EQ(PendingPointRemoval, -1) << "a drag did not keep the box picked";
    }
    // The last note ends at 3.5, so no box is near this point.
    EXPECT_FALSE(PressAt(5.0f, 65.0f)) << "a click beside the boxes was taken";
    EXPECT_EQ(DLEditedEffectNode(), nullptr) << "a box is edited with no box under the pointer";
}

TEST_F(TemporalEffectMouseEdits, PitchDragsStopAtTheAxisLimits) {
    Pick(1);
    // Nine tenths of the way through the upper margin, above the box's own top at 70.
    const float top = 70.0f + 0.9f * EffectHitMargins[2];  // in the top band
    ASSERT_TRUE(PressAt(2.25f, top));
    ASSERT_EQ(TemporalEffectAnchor.hitPart, 1u) << "the fixture's press is not on the top band";
    // 100 units up would carry the box off the axis. Its top stops at 97 - 1.6 = 95.4, and the
    // bottom has to stop with it at 85.4.
    DragTo(2.25f, top + 100.0f);
    EXPECT_NEAR(EffectPitchFromU16(static_cast<uint16_t>(Entry(1).bandTop)), 97.0f - 1.6f, 0.01f)
        << "a box moved up did not stop 1.6 units below the axis' top";
    EXPECT_NEAR(EffectPitchFromU16(static_cast<uint16_t>(Entry(1).bandTop)) -
                    EffectPitchFromU16(static_cast<uint16_t>(Entry(1).bandBottom)),
                10.0f, 0.01f)
        << "moving a box changed its height";
    // The bottom stops at 24, and the unchanged height of 10 puts the top at 34.
    DragTo(2.25f, top - 200.0f);
    EXPECT_NEAR(EffectPitchFromU16(static_cast<uint16_t>(Entry(1).bandBottom)), 24.0f, 0.01f)
        << "a box moved down did not stop at the axis' bottom";
    // The pair holds pitches, top first, and the entry holds 1/512 units. At 34 and 24 both stored
    // values fit int16_t, so no unsigned cast is needed here.
    EXPECT_EQ(std::lround(EditorBandPair[0] * 512.0f), Entry(1).bandTop)
        << "new effects will not take the dragged box's band";
    EXPECT_EQ(std::lround(EditorBandPair[1] * 512.0f), Entry(1).bandBottom)
        << "new effects will not take the dragged box's band";

    // Puts the box back to 60 to 70, because the resize limits below are worked out from those
    // edges.
    Entry(1).bandBottom = PitchBand(60.0f);
    Entry(1).bandTop = PitchBand(70.0f);
    const float bottom = 60.0f - 0.9f * EffectHitMargins[3];  // in the bottom band
    ASSERT_TRUE(PressAt(2.25f, bottom));
    ASSERT_EQ(TemporalEffectAnchor.hitPart, 2u) << "the fixture's press is not on the bottom band";
    // 50 units up would take the lower edge past the top at 70, so it stops 5 units short of it,
    // at 65.
    DragTo(2.25f, bottom + 50.0f);
    EXPECT_NEAR(EffectPitchFromU16(static_cast<uint16_t>(Entry(1).bandBottom)), 65.0f, 0.01f)
        << "resizing from below left less than 5 units of height";
    // Resizing stops at 24.5, whereas moving the whole box may reach 24.
    DragTo(2.25f, bottom - 50.0f);
    EXPECT_NEAR(EffectPitchFromU16(static_cast<uint16_t>(Entry(1).bandBottom)), 24.5f, 0.01f)
        << "the lower edge went below 0.5 units above the axis' bottom";
}

TEST_F(TemporalEffectMouseEdits, StrokesDrawPointsWithOneUndoStepEachAndErasingTheLastDropsTheEnvelope) {
    Pick(1);
    HeldModifiers option(false, false, true);  // no snapping to the grid
    // Read after Pick, so whatever the pick stores is not counted as part of the stroke.
    const uint32_t steps = History().count;
    ASSERT_TRUE(PressAt(2.1f, 65.0f));
    // The press already drew a point at 0.1 seconds after the note's start, and these two steps
    // add 0.2 and 0.3, which makes three.
    for (const float t : {2.2f, 2.3f}) DragTo(t, 65.0f);
    EXPECT_EQ(History().count, steps + 1) << "a stroke did not store exactly one undo step";
    const EffectEnvelope* envelope = Entry(1).currentSlots[0].envelope;
    ASSERT_NE(envelope, nullptr) << "the stroke drew no envelope";
    EXPECT_EQ(envelope->count, 3u) << "the stroke should leave a point at each step";

    // A fast stroke back over them leaves a straight segment: the points it passed go.
    ASSERT_TRUE(PressAt(2.45f, 65.0f));
    // Going back from 0.45 to 0.15 passes the points at 0.2 and 0.3, which go. The point at 0.1
    // lies beyond the stroke and stays.
    DragTo(2.15f, 67.0f);
    // Read again from the entry, since a stroke may have replaced the envelope.
    envelope = Entry(1).currentSlots[0].envelope;
    ASSERT_EQ(envelope->count, 3u) << "the points the stroke passed over were kept";
    const float times[3] = {0.1f, 0.15f, 0.45f};
    for (uint32_t k = 0; k < 3; ++k) EXPECT_NEAR(envelope->points[k].time, times[k], 1e-4f) << "point " << k;
    // Pitch 67 is 0.7 of the way from 60 to 70. Points hold the difference from the slot's own
    // value, so that value is subtracted from the slider's.
    const float at67 = PaletteEntrySliderValue(kEditLevelKey, 0, 1, 0.7f) - Entry(1).currentSlots[0].value;
    EXPECT_NEAR(envelope->points[1].value, at67, 1e-4f) << "a point does not hold the value under the pointer";
    EXPECT_EQ(History().count, steps + 2) << "the second stroke did not store its own undo step";
}

TEST_F(TemporalEffectMouseEdits, ErasingTheLastPointDropsTheEnvelope) {
    Pick(1);
    {
        // Option is held just while the two points at 0.1 and 0.3 are drawn; it goes up before
        // Command goes down.
        HeldModifiers option(false, false, true);
        ASSERT_TRUE(PressAt(2.1f, 65.0f));
        DragTo(2.3f, 65.0f);
    }
    HeldModifiers command(true, false, false);
    // This press removes nothing yet. The drag to 2.1 takes out the point at 0.1, and the drag
    // back to 2.3 takes out the one at 0.3, the last.
    ASSERT_TRUE(PressAt(2.3f, 65.0f));
    DragTo(2.1f, 65.0f);
    ASSERT_NE(Entry(1).currentSlots[0].envelope, nullptr) << "erasing a point that is not the last dropped the envelope";
    EXPECT_EQ(Entry(1).currentSlots[0].envelope->count, 1u) << "erasing did not remove the point under the pointer";
    DragTo(2.3f, 65.0f);
    EXPECT_EQ(Entry(1).currentSlots[0].envelope, nullptr) << "erasing the last point did not drop the envelope";
}

TEST_F(TemporalEffectMouseEdits, TheDragsEndRemovesAnEntryLeftChangingNothing) {
    // With the value at 0 in both slot sets, the entry changes nothing once its envelope is gone.
    // The -6 from the set-up would be a reason to keep it.
    Entry(1).currentSlots[0].value = 0.0f;
    Entry(1).baseSlots[0].value = 0.0f;
    Pick(1);
    {
        HeldModifiers option(false, false, true);
        ASSERT_TRUE(PressAt(2.1f, 65.0f));
    }
    ASSERT_NE(Entry(1).currentSlots[0].envelope, nullptr);
    {
        // Command goes down after the press, so the same stroke turns from drawing to erasing at
        // its next step.
        HeldModifiers command(true, false, false);
        DragTo(2.1f, 65.0f);
    }
    ASSERT_EQ(Entry(1).currentSlots[0].envelope, nullptr) << "erasing the only point did not drop the envelope";
    // Losing the last point drops just the envelope, and the entry stays until the drag ends.
    // After this call the note has no entries, so Entry(1) must not be used.
    EndTemporalEffectDrag(false);
    EXPECT_EQ(NoteAt(1).part.body->effectCount, 0u) << "an entry left changing nothing outlived the drag";
    EXPECT_EQ(TemporalEffectPointList.count, 0u) << "the removed entry's box stayed picked";
}

TEST_F(TemporalEffectMouseEdits, PullingUpTenPitchUnitsRaisesTheScaleByOne) {
    Pick(1);
    // Option is not held, so the point may snap to the grid, but the test just needs an envelope
    // to scale.
    ASSERT_TRUE(PressAt(2.1f, 65.0f));  // draws a point, so there is an envelope
    DragAction = 0;
    HeldModifiers shift(false, true, false);
    ASSERT_TRUE(PressAt(2.2f, 62.0f));
    // A step at the press position changes nothing. The next one is 10 units higher and adds 10 /
    // 10 to the starting scale of 1.
    DragTo(2.2f, 62.0f);
    DragTo(2.2f, 72.0f);
    const EffectEnvelope* envelope = Entry(1).currentSlots[0].envelope;
    ASSERT_NE(envelope, nullptr);
    EXPECT_NEAR(envelope->scale, 2.0f, 1e-4f) << "10 pitch units up did not raise the scale by 1";
    // So far down the sum would be far below zero, so the scale stops at 0.01.
    DragTo(2.2f, -500.0f);
    EXPECT_NEAR(envelope->scale, 0.01f, 1e-6f) << "the scale went below 0.01";
}

TEST_F(TemporalEffectMouseEdits, EdgeDragsOfATrackLevelBoxStopOneFrameStepApartAndAtZero) {
    DLTrack& track = DLTracks[DLCurrentTrack];
    float values[kEffectValueSlotLimit] = {-6.0f, EffectValueUnset};
    // A track's entry also has companions and its own start and end, 1.0 and 2.0, where the notes'
    // entries pass null and -1.
    ASSERT_EQ(EffectListAppend(kEditLevelKey, &track.effects, &track.effectCompanions, &track.effectCount,
                               &track.effectCapacity, values, true, -1.0f, 1.0f, 2.0f),
              0)
        << "the track's Level entry could not be added";
    track.effects[0].bandBottom = PitchBand(60.0f);
    track.effects[0].bandTop = PitchBand(70.0f);
    // With no notes selected, the press has to find the track's box over the time range set here.
    NoteSelectionSet->count = 0;
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 2.0f;
    HeldModifiers option(false, false, true);  // no snapping to the grid
    ASSERT_TRUE(PressAt(1.5f, 65.0f)) << "the track-level box over the time selection was not found " << track.effects[0].start << " " << track.effects[0].end << " " << track.effectCount << " " << DLCurrentTrack << " " << TemporalEffectAnchor.noteIndex;
    ASSERT_EQ(TemporalEffectPointList.count, 1u);

    // The rows run in order on the same box, so each starts from the edges the previous one left.
    struct Case {
        float pressOffset;  // from the edge, seconds
        uint32_t part;
        float dragTo;
        float start;
        float end;
        const char* what;
    };
    // Part 4 is the end edge and part 3 the start edge. Dragged to 0.2, the end stops at 1.0 +
    // 0.01. Dragged to 5.0, the start stops at 1.01 - 0.01. Dragged to -3.0, it stops at 0 and
    // leaves the end alone.
    const Case cases[] = {
        {0.07f, 4, 0.2f, 1.0f, 1.01f, "the end edge passed the start + one frame step"},
        {-0.07f, 3, 5.0f, 1.0f, 1.01f, "the start edge passed the end - one frame step"},
        {-0.07f, 3, -3.0f, 0.0f, 1.01f, "the start edge went below 0"},
    };
    for (const Case& c : cases) {
        const EffectEntry& e = track.effects[0];
        // Taken from the live entry because earlier rows moved the edges. The offsets put the
        // press outside the box, which after the first row is just 0.01 seconds wide.
        const float edge = c.part == 4 ? e.end : e.start;
        ASSERT_TRUE(PressAt(edge + c.pressOffset, 65.0f)) << c.what;
        ASSERT_EQ(TemporalEffectAnchor.hitPart, c.part) << "the press is not on the edge: " << c.what;
        DragTo(c.dragTo, 65.0f);
        EXPECT_NEAR(track.effects[0].start, c.start, 1e-4f) << c.what;
        EXPECT_NEAR(track.effects[0].end, c.end, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(NoteSelectionSet->start, track.effects[0].start) << "the time selection did not follow the box";
        EXPECT_FLOAT_EQ(NoteSelectionSet->end, track.effects[0].end) << "the time selection did not follow the box";
    }
}

TEST_F(TemporalEffectMouseEdits, TheSourceListBoxRebuildsTheEnvelopeFromTheSourcesLoudness) {
    // With 10 ms frames, the half-second note gives 0.5 / 0.01 = 50 envelope points.
    DLTracks[DLCurrentTrack].timeStep = 0.01;
    DLNoteData* source = NoteAt(0).part.body;
    // Fills every frame of every harmonic, so the note is loud for its whole length.
    for (uint32_t h = 0; h < source->harmonicCount; ++h) {
        for (int32_t f = 0; f < NoteDataFrameCount(source); ++f) source->harmonics[h]->amplitude[f] = 20000;
    }
    const uint16_t ownLayer = source->layerBlock[0].layerId;
    // Differs from the note's own layer id even if the sum wraps around.
    const uint16_t otherLayer = static_cast<uint16_t>(ownLayer + 7);
    struct Row {
        const char* what;
        uint16_t source;
        bool loud;
    };
    for (const Row& row : {Row{"the note's own layer", ownLayer, true}, Row{"a layer with no notes", otherLayer, false}}) {
        SCOPED_TRACE(row.what);
        EffectSlot* slot = &Entry(0).currentSlots[0];
        // Both rows use the same slot, so the first row's points and source list have to go before
        // the second builds its own.
        EffectEnvelopeClear(slot, true);
        ASSERT_TRUE(EffectEnvelopeGrow(slot, 1));
        slot->envelope->points[0] = EffectPoint{0.3f, 5.0f};  // a stale point the rebuild replaces
        slot->envelope->count = 1;
        // The array is handed over to the envelope, and the test does not free it. The ids put
        // into it are layer ids.
        slot->envelope->noteIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t)));
        ASSERT_NE(slot->envelope->noteIds, nullptr);
        slot->envelope->noteIds[0] = row.source;
        slot->envelope->noteIdCount = 1;

        // The box is described by hand, with no press, so the rebuild has to find the entry from
        // the note index and the armed selection.
        TemporalEffectPoint point = NoTemporalEffectPoint();
        point.noteIndex = 0;
        point.fepId = CurrentFepId();
        point.selection = &PaletteArmed;
        const uint32_t steps = History().count;
        ASSERT_TRUE(RecomputeEffectEnvelope(&point)) << "the rebuild was refused";
        EXPECT_EQ(History().count, steps + 1) << "the rebuild did not store one undo step";
        const EffectEnvelope* envelope = Entry(0).currentSlots[0].envelope;
        ASSERT_NE(envelope, nullptr);
        EXPECT_EQ(envelope->count, 50u) << "half a second at 10 ms a frame should give 50 points";
        // Starting at 0 means that points at or below 0 count as silent.
        float loudest = 0.0f;
        for (uint32_t i = 0; i < envelope->count; ++i) loudest = std::max(loudest, envelope->points[i].value);
        EXPECT_EQ(loudest > 0.0f, row.loud) << "the points do not follow the source layer's loudness";
        // The first point is at 0, so the last of the 50 is at 49 * 0.01.
        EXPECT_NEAR(envelope->points[49].time, 0.49f, 1e-5f) << "the points are not one frame step apart";
    }
}

TEST_F(TemporalEffectMouseEdits, AComboStepsEditReachesTheNotesThroughItsCombo) {
    // A fresh combo id keeps this key apart from the Level key the fixture added.
    const EffectKey comboKey = MakePaletteKey(240, 0, PaletteNewComboId());
    PaletteEntry* combo =
        DLAddPaletteEntry(u"Mix", 0, 0, comboKey, 0, 2, 10, kPaletteKeyAfterLast, kPaletteInsertAfter);
    ASSERT_NE(combo, nullptr);
    const PaletteStep* step = PaletteEntryAddStep(combo, u"Level", 1, 0, kEditLevelKey, 0, -1);
    ASSERT_NE(step, nullptr);
    // The key is copied so that the step can be looked up again after the edit, rather than
    // through a kept pointer.
    const EffectKey stepKey = step->key;
    DLNoteData* body = NoteAt(0).part.body;
    float values[kEffectValueSlotLimit] = {100.0f, EffectValueUnset};
    const int32_t at = EffectListAppend(comboKey, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                                        values, true, -1.0f, -1.0f, -1.0f);
    // The fixture's Level entry already has index 0, so the combo's comes second.
    ASSERT_EQ(at, 1);
    body->effects[1].bandBottom = PitchBand(60.0f);
    body->effects[1].bandTop = PitchBand(70.0f);
    // Both keys are armed: the combo's finds the box on the note, and the step's says which step
    // the drawing changes.
    PaletteArmed = {comboKey, stepKey, 0, -1.0f};
    Select({0});
    // Another note of the track, rendered before: only the combo's re-application marks it.
    DLNoteData* other = NoteAt(1).part.body;
    // A cache count of 1 makes the note look rendered, and clearing the flag lets the check see it
    // being set again.
    other->renderCacheCount = 1;
    other->flags = static_cast<int16_t>(other->flags & ~kNoteDataRefreshRender);

    HeldModifiers option(false, false, true);  // no snapping to the grid
    ASSERT_TRUE(PressAt(1.25f, 65.0f)) << "the combo's box was not picked";
    // The first press picks the box, and this second one draws a point in it.
    ASSERT_TRUE(PressAt(1.25f, 65.0f)) << "the picked combo box took no drawing";
    const bool marked = (other->flags & kNoteDataRefreshRender) != 0;
    // The count goes back before any later assertion can end the test, so the tear-down does not
    // meet a cache that was never made. The flag was read first.
    other->renderCacheCount = 0;
    // Both lookups start from the keys, so this reads the step the palette holds now. The single
    // drawing press has to leave exactly one point there.
    const PaletteStep* edited = PaletteEntryFindStep(PaletteEntryFind(comboKey), stepKey);
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(edited->sliders[0].envelope, nullptr) << "the drawing did not reach the step";
    EXPECT_EQ(edited->sliders[0].envelope->count, 1u) << "the drawing did not reach the step";
    EXPECT_TRUE(marked) << "the step's edit was not re-applied through its combo";
}

}  // namespace
