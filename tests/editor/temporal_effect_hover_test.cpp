// The pointer over the picked palette item's boxes on three selected notes: the box of the note under
// the pointer becomes the anchor, a picked box captures the pointer with the part under it, nothing
// outside the boxes is hovered, a drag only moves the anchor's pointer, and without a palette item the
// anchor and the picked boxes are dropped.
#include <gtest/gtest.h>

#include <cstdint>

#include "editor/drag/drag_action.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor_song_fixture.h"
#include "document/selection/edit_lock.h"
#include "platform/mutex.h"
#include "render/effects/effect_list_append.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "storage/fep_list_lookup.h"
#include "saved_view_ranges.h"

namespace {

// Moves the pointer with TemporalEffectHover and checks the anchor it leaves behind. The fixture
// gives three notes, starting at 1, 2 and 3 seconds and lasting half a second, an entry with the
// band 60 to 64, arms that entry's key in the palette and selects the notes. The test is one
// sequence: its steps build on the anchor, the picked list and the drag state left by earlier
// steps, so they cannot be reordered freely.
constexpr EffectKey kHoverLevelKey = (uint64_t{42} << 32) | 6;
constexpr EffectKey kNoHoverItem = kPaletteKeyNone;

class TemporalEffectHovering : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        // With the view equal to the full range, the pitches passed to Hover are on the same scale
        // as the stored bands.
        FullPitchRange[0] = ViewPitchRange[0] = 24.0f;
        FullPitchRange[1] = ViewPitchRange[1] = 97.0f;
        ViewTimeRange[0] = 0.0f;
        ViewTimeRange[1] = 10.0f;
        PaletteHover = {kNoHoverItem, kNoHoverItem, 0, -1.0f};
        PaletteArmed = {kHoverLevelKey, kNoHoverItem, 0, -1.0f};
        MakeNotes({{1.0f, 0.5f, false}, {2.0f, 0.5f, false}, {3.0f, 0.5f, false}});
        for (uint32_t n = 0; n < 3; ++n) {
            DLNoteData* body = NoteAt(n).part.body;
            float values[kEffectValueSlotLimit] = {-6.0f, EffectValueUnset};
            const int32_t index = EffectListAppend(kHoverLevelKey, &body->effects, nullptr, &body->effectCount,
                                                   &body->effectCapacity, values, true, -1.0f, -1.0f, -1.0f);
            // The band is written to effects[0] next, so the new entry has to be at index 0.
            ASSERT_EQ(index, 0) << "the note's Level entry could not be added";
            body->effects[0].bandBottom = static_cast<int16_t>(static_cast<uint16_t>(60 * 512));
            // 64 * 512 is 32768, one more than int16_t holds, so the value goes through uint16_t
            // and has to be read back as unsigned.
            body->effects[0].bandTop = static_cast<int16_t>(static_cast<uint16_t>(64 * 512));
        }
        Select({0, 1, 2});
        EndTemporalEffectEdit(true);
    }
    void TearDown() override {
        // The edit ends while the notes its boxes refer to still exist.
        EndTemporalEffectEdit(true);
        PaletteHover = PaletteArmed = {kNoHoverItem, kNoHoverItem, 0, -1.0f};
        EditorSong::TearDown();
    }

    static bool Hover(float t, float p) {
        WaitForMutex(&EditMutex, kWaitForever);
        // The result is copied so that the lock is released before the caller checks it.
        const bool over = TemporalEffectHover(0, 0, t, p);
        ReleaseMutex(&EditMutex);
        return over;
    }

private:
    SavedViewRanges savedRanges;  // put back after the fixture's own tear-down
};

TEST_F(TemporalEffectHovering, PointerFindsTheBoxesOfTheSelectedNotes) {
    // Note 1 lasts from 2.0 to 2.5 seconds, so this point is inside its box.
    EXPECT_TRUE(Hover(2.3f, 62.0f)) << "the box of the note under the pointer was not found";
    EXPECT_EQ(TemporalEffectAnchor.noteIndex, 1) << "the anchor is not the box under the pointer";
    EXPECT_FLOAT_EQ(TemporalEffectAnchor.hitStart, 2.0f - EffectHitMargins[0]) << "the hit box does not span the note";

    EXPECT_FALSE(Hover(5.0f, 62.0f)) << "a box was found where there is none";
    EXPECT_EQ(TemporalEffectAnchor.fepId, kNoEffectFep) << "the anchor outlived the pointer leaving the boxes";

    // Just the owner is filled in here, with no hit box.
    TemporalEffectPoint picked = NoTemporalEffectPoint();
    picked.noteIndex = 2;
    picked.fepId = CurrentFepId();
    ASSERT_NE(TemporalEffectListAppend(picked, false, false), nullptr);
    // 3.0 is exactly where the note starts, yet a note's box has no start edge to grab, so the
    // part stays 0.
    EXPECT_TRUE(Hover(3.0f, 62.0f)) << "the picked box did not capture the pointer";
    EXPECT_EQ(TemporalEffectAnchor.noteIndex, 2);
    EXPECT_EQ(TemporalEffectAnchor.hitPart, 0u) << "a note's box was given a start edge inside the note";
    // Up from the box's top at 64 by the upper margin, then back by half of margin 4, which puts
    // the pointer inside the top band.
    const float inTopBand = 64.0f + EffectHitMargins[2] - 0.5f * EffectHitMargins[4];
    EXPECT_TRUE(Hover(3.2f, inTopBand)) << "the margin above a picked box let the pointer go";
    EXPECT_EQ(TemporalEffectAnchor.hitPart, 1u) << "the pointer above a picked box is not on its top band";

    DragAction = kDragTemporalEffect;
    // This point is in note 0's time and below the bands. A drag does no new search, so the anchor
    // stays on note 2 and takes over the pointer position.
    EXPECT_TRUE(Hover(1.2f, 50.0f)) << "a drag lost the box";
    EXPECT_EQ(TemporalEffectAnchor.noteIndex, 2) << "a drag changed the anchor";
    EXPECT_FLOAT_EQ(TemporalEffectAnchor.pointerTime, 1.2f) << "the dragged anchor's pointer did not follow";
    // Without this the next hover would still be treated as a drag step.
    DragAction = 0;

    PaletteArmed = {kNoHoverItem, kNoHoverItem, 0, -1.0f};
    // The same point captured the pointer earlier, so the missing palette item alone makes the
    // difference.
    EXPECT_FALSE(Hover(3.0f, 62.0f)) << "a box was found without a palette item";
    EXPECT_EQ(TemporalEffectPointList.count, 0u) << "the picked boxes outlived the palette item";
}

}  // namespace
