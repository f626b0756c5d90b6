// The hit test of temporal effect boxes as tables of pointer positions: the part of a picked box under
// the pointer (time 0 takes the start edge, a whole-track box has no edges), the closest of several
// boxes becoming the anchor, a listed box capturing the pointer, and the palette selection a box is
// shown under.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../render/effect_list_fixture.h"
#include "editor/drag/drag_action.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/effects/temporal_effect_hover.h"
#include "document/view_ranges.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "storage/fep_list_lookup.h"
#include "saved_view_ranges.h"

namespace {

// Feeds hand-made boxes and pointer positions to the hit test and reads which box and part the
// shared anchor then names. The result also depends on state outside the arguments: the palette
// selections decide whether a box shows, the picked list lets a box capture the pointer and have
// parts, and the anchor carries the closest distance from one box to the next. The key joins 42 in
// its upper 32 bits with 6 in the lower.
constexpr EffectKey kHitLevelKey = (uint64_t{42} << 32) | 6;
constexpr EffectKey kNoHitItem = kPaletteKeyNone;

class TemporalEffectBoxHits : public CurrentTrackFixture {
protected:
    void SetUp() override {
        CurrentTrackFixture::SetUp();
        FullPitchRange[0] = ViewPitchRange[0] = 24.0f;
        FullPitchRange[1] = ViewPitchRange[1] = 97.0f;
        ViewTimeRange[0] = 0.0f;
        ViewTimeRange[1] = 100.0f;
        savedHover = PaletteHover;
        savedPick = PaletteArmed;
        PaletteHover = {kNoHitItem, kNoHitItem, 0, -1.0f};
        PaletteArmed = {kHitLevelKey, kNoHitItem, 0, -1.0f};
        EndTemporalEffectEdit(true);
    }
    void TearDown() override {
        EndTemporalEffectEdit(true);
        PaletteHover = savedHover;
        PaletteArmed = savedPick;
        CurrentTrackFixture::TearDown();
    }

    // A Level box from t0 to t1 over pitches 60 to 64.
    static EffectEntry Box(float t0, float t1) {
        EffectEntry e{};
        e.key = kHitLevelKey;
        e.start = t0;
        e.end = t1;
        e.bandBottom = static_cast<int16_t>(static_cast<uint16_t>(60 * 512));
        // Bands count 1/512 of a semitone. 64 x 512 is 32768, one more than int16_t can hold, so
        // the value goes through uint16_t and is stored as -32768; a reader has to turn it back to
        // unsigned.
        e.bandTop = static_cast<int16_t>(static_cast<uint16_t>(64 * 512));
        return e;
    }

    static void List(int32_t note) {
        TemporalEffectPoint point = NoTemporalEffectPoint();
        point.noteIndex = note;
        point.fepId = CurrentFepId();
        ASSERT_NE(TemporalEffectListAppend(point, false, false), nullptr) << "the box could not be picked";
    }

    // Time margins 0.05 s, pitch margins 1, bands 0.5, edges 0.05 s, no labels.
    float margins[12] = {0.05f, 0.05f, 1.0f, 1.0f, 0.5f, 0.5f, 0.05f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f};

private:
    SavedViewRanges savedRanges;  // put back after the fixture's own tear-down
    PaletteSelection savedHover{};
    PaletteSelection savedPick{};
};

TEST_F(TemporalEffectBoxHits, PartsOfAPickedBox) {
    List(0);
    struct Case {
        const char* what;
        float start, end, t, p;
        uint32_t part;
    };
    // Parts are 0 for the body, 1 top, 2 bottom, 3 start and 4 end. Points outside the box lie
    // within its margins: 64.8 is 0.8 above the top where 1 is allowed, and 1.98 is 0.02 s before
    // the start where 0.05 is allowed.
    const std::vector<Case> cases = {
        {"time 0", 0.0f, 1.0f, 0.0f, 62.0f, 3},
        {"the middle", 0.0f, 1.0f, 0.5f, 62.0f, 0},
        {"above the top", 0.0f, 1.0f, 0.5f, 64.8f, 1},
        {"below the bottom", 0.0f, 1.0f, 0.5f, 59.2f, 2},
        {"just before the start", 2.0f, 3.0f, 1.98f, 62.0f, 3},
        {"just after the end", 0.0f, 1.0f, 1.03f, 62.0f, 4},
        {"time 0 on a whole-track box", 0.0f, kWholeTrackEffectEnd, 0.0f, 62.0f, 0},
    };
    for (const Case& c : cases) {
        // Forgets the previous case's anchor; the box picked above stays in the list, so the next
        // case still captures.
        ClearEffectAnchor();
        const EffectEntry e = Box(c.start, c.end);
        EXPECT_TRUE(HitTestEffectBox(&e, 0, 0, 0, margins, c.t, c.p)) << c.what << ": a picked box let the pointer go";
        EXPECT_EQ(TemporalEffectAnchor.hitPart, c.part) << c.what << ": the wrong part of the box is under the pointer";
    }
}

TEST_F(TemporalEffectBoxHits, ClosestBoxBecomesTheAnchorAndAListedOneCaptures) {
    // The centres are at 2.0, 2.3 and 3.0, so from 2.2 the distances are 0.2, 0.1 and 0.8 and box
    // 1 wins. None is picked, so the calls return false and the walk goes on to the last box.
    const EffectEntry boxes[3] = {Box(1.0f, 3.0f), Box(1.8f, 2.8f), Box(2.0f, 4.0f)};
    ClearEffectAnchor();
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(HitTestEffectBox(&boxes[k], static_cast<int32_t>(k), 0, 0, margins, 2.2f, 62.0f))
            << "box " << k << " captured the pointer off its centre";
    }
    EXPECT_EQ(TemporalEffectAnchor.noteIndex, 1) << "the box whose centre is closest did not become the anchor";
    EXPECT_EQ(TemporalEffectAnchor.hitPart, 0u) << "a box not picked was given a part";

    List(2);
    // Drops the distance of 0.1 kept from the first walk, so the boxes compete anew. Box 2 must
    // now take the pointer although its centre is the farthest.
    TemporalEffectAnchor.centreDistance = -1.0f;
    bool captured = false;
    for (uint32_t k = 0; k < 3 && !captured; ++k) {
        captured = HitTestEffectBox(&boxes[k], static_cast<int32_t>(k), 0, 0, margins, 2.2f, 62.0f);
    }
    EXPECT_TRUE(captured) << "the picked box did not capture the pointer";
    EXPECT_EQ(TemporalEffectAnchor.noteIndex, 2) << "a closer box kept the pointer from the picked one";

    ClearEffectAnchor();
    // Box 0 is not picked, yet time 2.0 and pitch 62 are its exact centre, which is enough to
    // capture. Pitch 70 is 6 above its top, well past the margin of 1.
    EXPECT_TRUE(HitTestEffectBox(&boxes[0], 0, 0, 0, margins, 2.0f, 62.0f)) << "the pointer on a box's centre was not captured";
    EXPECT_FALSE(HitTestEffectBox(&boxes[0], 0, 0, 0, margins, 2.0f, 70.0f)) << "a box above the pointer was hit";
}

TEST_F(TemporalEffectBoxHits, BoxesShowUnderTheirPaletteSelection) {
    EXPECT_EQ(PaletteSelectionForKey(kHitLevelKey), &PaletteArmed) << "a picked item's box is not shown under the pick";
    PaletteHover = {kHitLevelKey, kNoHitItem, 0, -1.0f};
    EXPECT_EQ(PaletteSelectionForKey(kHitLevelKey), &PaletteHover) << "a hovered item's box is not shown under the hover";
    // Adding 1 to the upper half of the key makes another item with the same lower half. The armed
    // item still matches, but a hover takes precedence, so the box gets no selection at all.
    PaletteHover = {kHitLevelKey + (uint64_t{1} << 32), kNoHitItem, 0, -1.0f};
    EXPECT_EQ(PaletteSelectionForKey(kHitLevelKey), nullptr) << "a box is shown while another item is hovered";
    const EffectEntry e = Box(0.0f, 1.0f);
    EXPECT_FALSE(HitTestEffectBox(&e, 0, 0, 0, margins, 0.5f, 62.0f)) << "a box without a selection was hit";
}

}  // namespace

namespace {

TEST_F(TemporalEffectBoxHits, HelpKeyNamesTheActionUnderThePointer) {
    char16_t key[kEffectHelpKeyUnits] = {};
    // The test puts these two globals back itself at its end; the palette selections are restored
    // by the tear-down.
    const uint32_t savedDrag = DragAction;
    const bool savedWhole = PaletteWholeTrackMode;
    PaletteWholeTrackMode = true;
    ClearEffectAnchor();
    EXPECT_FALSE(TemporalEffectHelpKey(key)) << "help was offered with no box under the pointer";
    // The box of a note of Fep 5 under the pointer, on its body.
    TemporalEffectAnchor.fepId = 5;
    TemporalEffectAnchor.noteIndex = 0;
    TemporalEffectAnchor.hitPart = 0;
    DragAction = 0;
    ASSERT_TRUE(TemporalEffectHelpKey(key));
    EXPECT_EQ(std::u16string(key), u"TEMPORAL_EFFECT") << "a hovered box got the wrong help";
    DragAction = kDragTemporalEffect;
    ASSERT_TRUE(TemporalEffectHelpKey(key));
    EXPECT_EQ(std::u16string(key), u"TEMPORAL_EFFECT_DRAWING") << "drawing in a box got the wrong help";
    // The drawing help needs both the drag and part 0. The same drag on a start edge brings back
    // the general help.
    TemporalEffectAnchor.hitPart = 3;
    ASSERT_TRUE(TemporalEffectHelpKey(key));
    EXPECT_EQ(std::u16string(key), u"TEMPORAL_EFFECT") << "dragging a box's edge got the drawing help";
    // Nothing is hovered, so clearing the pick leaves no selection, and the unchanged anchor no
    // longer yields help.
    PaletteArmed = {kNoHitItem, kNoHitItem, 0, -1.0f};
    EXPECT_FALSE(TemporalEffectHelpKey(key)) << "help was offered with no palette item";
    DragAction = savedDrag;
    PaletteWholeTrackMode = savedWhole;
}

}  // namespace
