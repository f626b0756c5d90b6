// The boxes of the picked palette item's effects on three selected notes, drawn into a vertex batch of
// the test's own: nothing without a palette item, a note's box spanning the note whatever its entry
// says, the guides by the box's height, the listed boxes and then the anchor's drawn after the others,
// and the labels a box overlapping the anchor's box does not get.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/selection/edit_lock.h"
#include "editor/effects/effect_label_queue.h"
#include "editor/effects/effect_lanes.h"
#include "editor/effects/temporal_effect_drawing.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/view/view_pointer_state.h"
#include "editor_song_fixture.h"
#include "platform/mutex.h"
#include "recorded_shapes.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "document/effects/palette_table.h"
#include "storage/fep_list_lookup.h"
#include "saved_view_ranges.h"

namespace {

constexpr EffectKey kDrawnLevelKey = 6;
constexpr EffectKey kNoDrawnItem = kPaletteKeyNone;
constexpr Rect32 kDrawingView{0, 0, 700, 1000};
constexpr int32_t kAxisHeight = 593;
constexpr double kDrawingPps = 128.0;
// The alphas of a box's outline and of a picked box's backing.
constexpr uint32_t kOutlineAlpha = 0xC0;
constexpr uint32_t kBackingAlpha = 0x80;

int16_t Band(float pitch) { return static_cast<int16_t>(static_cast<uint16_t>(std::lround(pitch * 512.0f))); }

class TemporalEffectBoxDrawing : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        FullPitchRange[0] = ViewPitchRange[0] = 24.0f;
        FullPitchRange[1] = ViewPitchRange[1] = 97.0f;
        ViewTimeRange[0] = 0.0f;
        ViewTimeRange[1] = 7.0f;
        ASSERT_NE(DLAddPaletteEntry(u"Level", 1, 0, kDrawnLevelKey, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter),
                  nullptr)
            << "the fixture's palette item could not be made";
        PaletteHover = {kNoDrawnItem, kNoDrawnItem, 0, -1.0f};
        PaletteArmed = {kDrawnLevelKey, kNoDrawnItem, 0, -1.0f};
        MakeNotes({{1.0f, 0.5f, false}, {1.3f, 0.5f, false}, {3.0f, 0.5f, false}});
        for (uint32_t n = 0; n < 3; ++n) {
            DLNoteData* body = NoteAt(n).part.body;
            float values[kEffectValueSlotLimit] = {-6.0f, EffectValueUnset};
            // The entry's own times lie elsewhere: the box must still span the note.
            const int32_t index = EffectListAppend(kDrawnLevelKey, &body->effects, nullptr, &body->effectCount,
                                                   &body->effectCapacity, values, true, -1.0f, 5.0f, 6.0f);
            ASSERT_EQ(index, 0) << "the note's Level entry could not be added";
            SetBand(n, 60.0f, 64.0f);
        }
        Select({0, 1, 2});
        EndTemporalEffectEdit(true);
        ClearEffectLabels();
    }
    void TearDown() override {
        EndTemporalEffectEdit(true);
        ClearEffectLabels();
        PaletteHover = PaletteArmed = {kNoDrawnItem, kNoDrawnItem, 0, -1.0f};
        DLFreeSoundPalette();
        EditorSong::TearDown();
    }

    static void SetBand(uint32_t n, float low, float high) {
        EffectEntry& e = NoteAt(n).part.body->effects[0];
        e.bandBottom = Band(low);
        e.bandTop = Band(high);
    }
    std::vector<Shape> Draw(int32_t pass) {
        const uint32_t before = shapes.count;
        DrawTemporalEffects(&shapes.count, pass, kDrawingView.bottom, kAxisHeight, kDrawingView, kDrawingView, 0, 2, kDrawingPps);
        return RecordedShapes::Read(shapes.count, before);
    }
    static float NoteX(float t) { return static_cast<float>(MainAreaLeft(true)) + t * static_cast<float>(kDrawingPps); }
    // The left x of every box outline, in drawing order (an outline is one run of shapes).
    static std::vector<float> OutlineOrder(const std::vector<Shape>& drawn) {
        std::vector<float> lefts;
        bool inRun = false;
        for (const Shape& s : drawn) {
            const bool outline = s.Alpha() == kOutlineAlpha;
            if (outline && !inRun) lefts.push_back(s.x);
            if (outline) lefts.back() = std::min({lefts.back(), s.x, s.x3});
            inRun = outline;
        }
        return lefts;
    }
    static void Hover(float t, float p) {
        WaitForMutex(&EditMutex, kWaitForever);
        TemporalEffectHover(0, 0, t, p);
        ReleaseMutex(&EditMutex);
    }
    static void List(int32_t note) {
        TemporalEffectPoint point = NoTemporalEffectPoint();
        point.noteIndex = note;
        point.fepId = CurrentFepId();
        point.hitStart = NoteAt(note).start;
        point.hitEnd = NoteAt(note).end;
        point.hitLow = 60.0f;
        point.hitHigh = 64.0f;
        ASSERT_NE(TemporalEffectListAppend(point, false, false), nullptr);
    }

    RecordedShapes shapes;

private:
    SavedViewRanges savedRanges;  // put back after the fixture's own tear-down
};

TEST_F(TemporalEffectBoxDrawing, BoxesShowOnlyWithAPaletteItemAndSpanTheirNotes) {
    PaletteArmed = {kNoDrawnItem, kNoDrawnItem, 0, -1.0f};
    EXPECT_TRUE(Draw(1).empty()) << "boxes were drawn without a palette item";

    PaletteArmed = {kDrawnLevelKey, kNoDrawnItem, 0, -1.0f};
    const std::vector<Shape> drawn = Draw(1);
    std::vector<const Shape*> covers;
    for (const Shape& s : drawn) {
        if (s.argb == 0xFF000000u && s.x1 == s.x && s.y1 > s.y) covers.push_back(&s);
    }
    ASSERT_GE(covers.size(), 3u) << "each note's box should hide the notes under it";
    EXPECT_FLOAT_EQ(covers[2]->x, NoteX(3.0f)) << "the third box does not start at its note";
    EXPECT_FLOAT_EQ(covers[2]->x3, NoteX(3.5f)) << "the third box does not end with its note";
    EXPECT_FLOAT_EQ(NoteAt(2).part.body->effects[0].start, 3.0f) << "the note's entry did not take the note's start";
}

TEST_F(TemporalEffectBoxDrawing, GuidesFollowTheBoxHeight) {
    struct Case {
        float points;
        size_t guides;
    };
    const float pitchPerPoint = (97.0f - 24.0f) / static_cast<float>(kAxisHeight);
    for (const Case& c : {Case{505.0f, 9}, Case{300.0f, 3}, Case{100.0f, 1}}) {
        for (uint32_t n = 0; n < 3; ++n) SetBand(n, 30.0f, 30.0f + c.points * pitchPerPoint);
        size_t guides = 0;
        for (const Shape& s : Draw(1)) guides += s.argb == 0xA0FFFFFFu && s.argbEnd == 0x50FFFFFFu ? 1 : 0;
        EXPECT_EQ(guides, 3 * c.guides) << "wrong number of guides in boxes " << c.points << " points tall";
    }
}

TEST_F(TemporalEffectBoxDrawing, ListedBoxesAndThenTheAnchorsAreDrawnLast) {
    List(0);
    Hover(1.55f, 62.0f);  // over the second note's box only
    ASSERT_EQ(TemporalEffectAnchor.noteIndex, 1) << "the fixture's anchor is not the second note's box";
    const std::vector<Shape> drawn = Draw(1);
    const std::vector<float> order = OutlineOrder(drawn);
    ASSERT_EQ(order.size(), 3u) << "three box outlines were expected";
    EXPECT_NEAR(order[0], NoteX(3.0f), 1.0f) << "an unpicked box was not drawn first";
    EXPECT_NEAR(order[1], NoteX(1.0f), 1.0f) << "the listed box was not drawn after the others";
    EXPECT_NEAR(order[2], NoteX(1.3f), 1.0f) << "the anchor's box was not drawn last";
    size_t backings = 0;
    for (const Shape& s : drawn) backings += s.Alpha() == kBackingAlpha ? 1 : 0;
    EXPECT_GT(backings, 0u) << "the listed and anchor's boxes have no backing";
}

TEST_F(TemporalEffectBoxDrawing, ABoxOverlappingTheAnchorsGetsNoLabels) {
    List(0);
    List(2);
    Hover(1.55f, 62.0f);
    ASSERT_EQ(TemporalEffectAnchor.noteIndex, 1);
    Draw(3);
    // The anchor's box: its name and the value under the pointer; the third note's: its name; the first
    // note's box overlaps the anchor's and gets none.
    EXPECT_EQ(EffectLabelQueue.count, 3u) << "a box overlapping the anchor's box was given labels";

    ClearEffectLabels();
    EndTemporalEffectEdit(true);
    Draw(3);
    EXPECT_EQ(EffectLabelQueue.count, 3u) << "without an anchor every box should have its name";
}

TEST_F(TemporalEffectBoxDrawing, ABoxOverALaneIsLiftedAndHitWhereItIsDrawn) {
    // A track-level entry under the notes makes a lane at the pitch area's foot (y 640 to 660).
    DLTrack& track = DLTracks[DLCurrentTrack];
    float values[kEffectValueSlotLimit] = {-3.0f, EffectValueUnset};
    ASSERT_GE(EffectListAppend(kDrawnLevelKey, &track.effects, &track.effectCompanions, &track.effectCount,
                               &track.effectCapacity, values, true, -1.0f, 0.5f, 5.0f),
              0);
    PaletteArmed = {kNoDrawnItem, kNoDrawnItem, 0, -1.0f};
    EXPECT_FALSE(Draw(1).empty()) << "the lanes were not drawn without a palette item";
    ASSERT_EQ(EffectLaneTable.count, 1u) << "the fixture's lane was not built";
    PaletteArmed = {kDrawnLevelKey, kNoDrawnItem, 0, -1.0f};

    // The third note's box sits on the lane (pitches 25 to 29, its foot 8 points above the axis' foot).
    SetBand(2, 25.0f, 29.0f);
    Draw(1);
    const float pitchPerPoint = (97.0f - 24.0f) / static_cast<float>(kAxisHeight);
    const float lift = EffectBoxDisplayOffset(2, 0, 0);
    // Its foot must rise to 12 points above the lane's top: 23 whole points.
    EXPECT_NEAR(lift, 23.0f * pitchPerPoint, 1e-4f) << "the box was not lifted clear of the lane";
    EXPECT_EQ(EffectBoxDisplayOffset(0, 0, 0), 0.0f) << "a box far above the lane was lifted";

    // Just under the drawn box's top: the pointer hits the lifted box, though its band ends lower.
    const float drawnTop = 29.0f + lift;
    Hover(3.25f, drawnTop - 0.5f);
    EXPECT_EQ(TemporalEffectAnchor.noteIndex, 2) << "the lifted box was not hit where it is drawn";

    // Without the lane the box stays on its band and the same point is above it.
    EffectListRemoveAt(track.effects, &track.effectCompanions, &track.effectCount, 0);
    Draw(1);
    EXPECT_EQ(EffectBoxDisplayOffset(2, 0, 0), 0.0f) << "the box stayed lifted without the lane";
    Hover(3.25f, drawnTop - 0.5f);
    EXPECT_EQ(TemporalEffectAnchor.fepId, kNoEffectFep) << "a point above the unlifted box hit it";
}

}  // namespace
