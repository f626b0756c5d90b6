// The track-level effect lanes: which entries make lanes and items (one lane per exact range over all
// layers, one item per palette key), how overlapping lanes stack, the item layout, the value index under
// the pointer with the value borders of a hovered item, the click that picks an item's effect for its
// range and a second click that un-picks it, and the 128-lane limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/notes/note_set.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/effects/effect_lanes.h"
#include "editor/edit_modes.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/effects/temporal_effect_mouse.h"
#include "editor_song_fixture.h"
#include "gui/hover_help.h"
#include "gui/keyboard_strip.h"
#include "recorded_shapes.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "render/effects/track_effect_edits.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "document/effects/palette_table.h"
#include "storage/fep_list_lookup.h"

namespace {

// The tests put effects with time ranges on the current track, run the drawing's pass 1 to build
// EffectLaneTable, hover a point and then click or press. The order matters: the hit test reads
// the lanes of the last pass, and a click acts on the item the last hit test left in
// HoveredLaneItem. A change to the track's entries reaches the table only with the next pass.
// Picks end up in PaletteArmed, the selection's range and TemporalEffectPointList, all globals
// that the tests read back.
const EffectKey kLaneLevel = MakePaletteKey(kEffectLevel, 0, 1);
const EffectKey kLaneReverb = MakePaletteKey(kEffectReverb, 0, 2);
const EffectKey kLaneShift = MakePaletteKey(kEffectShiftPitch, 0, 3);

// The bottom edge of the lowest lane. Lanes are 20 points high, so the first covers 580 to 600 and
// one stacked on it 560 to 580.
constexpr int32_t kBase = 600;
// The same bounds that the base fixture stores as the view's.
constexpr Rect32 kView{0, 0, 700, 1000};

// Adding 0.5 before the cut rounds to the nearest point: 1 s gives 185, 2 s gives 313 and 5 s
// gives 697. This is one point to the right of the fixture's XAt, which starts from kLeft - 1.
int32_t X(float t) { return static_cast<int32_t>(t * kPointsPerSecond + static_cast<float>(kLeft) + 0.5f); }

}  // namespace

class EffectLanes : public EditorSong {
protected:
    // Builds a track without notes, since lanes come from the track's own effects, and a palette
    // of three known entries. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        EditorSong::SetUp();
        MakeNotes({});
        DLFreeSoundPalette();
        ASSERT_NE(DLAddPaletteEntry(u"Level", 1, 0, kLaneLevel, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter), nullptr);
        ASSERT_NE(DLAddPaletteEntry(u"Reverb", 1, 0, kLaneReverb, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter),
                  nullptr);
        ASSERT_NE(DLAddPaletteEntry(u"Shift", 1, 0, kLaneShift, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter), nullptr);
        savedPitchBar = PitchScrollBarRect;
        // The scroll bar and the area's left edge get fixed places, so that hits do not depend on
        // a layout left by an earlier test.
        PitchScrollBarRect = Rect32{0, 980, 600, 996};
        savedAreaLeft = MainAreaLeftX;
        MainAreaLeftX = kLeft - 15;
        // A lane of -1 means that no item is hovered.
        HoveredLaneItem = HoveredLaneItemState{-1, -1, 0, 0};
        savedPick = PaletteArmed;
        EndTemporalEffectEdit(true);
    }
    void TearDown() override {
        // The track's entries go while the song still exists, so this has to come before the base
        // TearDown.
        DLTrack& track = DLTracks[DLCurrentTrack];
        while (track.effectCount > 0) EffectListRemoveAt(track.effects, &track.effectCompanions, &track.effectCount, 0);
        DLFreeSoundPalette();
        PitchScrollBarRect = savedPitchBar;
        MainAreaLeftX = savedAreaLeft;
        HoveredLaneItem = HoveredLaneItemState{-1, -1, 0, 0};
        PaletteArmed = savedPick;
        EndTemporalEffectEdit(true);
        // The lanes describe entries that were just removed, so a later hit test must not find
        // them.
        EffectLaneTable.count = 0;
        EditorSong::TearDown();
    }

    // Appends a track-level entry over [start, end); a non-empty layer list makes it a partial entry.
    static void AddTrackEffect(EffectKey key, float start, float end, std::vector<uint16_t> layers = {}) {
        // The start and end given to the append become the entry's range.
        DLTrack& track = DLTracks[DLCurrentTrack];
        float values[2] = {0.5f, EffectValueUnset};
        const int32_t at = EffectListAppend(key, &track.effects, &track.effectCompanions, &track.effectCount,
                                            &track.effectCapacity, values, true, -1.0f, start, end);
        // The index is checked before it is used to reach the entry's companion, which holds its
        // layer list. With no list set, the entry applies to all layers.
        ASSERT_GE(at, 0);
        if (!layers.empty()) {
            ASSERT_TRUE(LayerIdListSet(&track.effectCompanions[at], layers.data(), static_cast<uint16_t>(layers.size())));
        }
    }

    // Rebuilds the lane table and returns the shapes drawn. The count is reset first, so that
    // shapes from an earlier call are not read again.
    std::vector<Shape> Pass1() {
        shapes.count = 0;
        DrawEffectLanes(&shapes.count, 1, kBase, static_cast<float>(kLeft), kPointsPerSecond, kView, kView);
        return RecordedShapes::Read(shapes.count);
    }

    RecordedShapes shapes;
    Rect32 savedPitchBar{};
    int32_t savedAreaLeft = 0;
    PaletteSelection savedPick{};
};

TEST_F(EffectLanes, EntriesOfOneRangeOverAllLayersMakeOneLaneOfItemsStackedOverEarlierLanes) {
    // What a row expects of one lane: its edges in view points, its bottom after stacking and its
    // item keys from left to right.
    struct Lane {
        int32_t xStart, xEnd, bottom;
        std::vector<EffectKey> items;
    };
    struct Row {
        const char* name;
        std::vector<std::tuple<EffectKey, float, float, std::vector<uint16_t>>> entries;
        std::vector<Lane> lanes;
    };
    // The ranges 1-5, 2-6 and 3-7 s all overlap between 3 and 5 s, so each needs its own level,
    // with bottoms at 600, 580 and 560. The ranges 1-2 and 3-4 s do not touch, and both stay at
    // 600. The same key twice over one range still gives one item.
    const Row rows[] = {
        {"two effects over one range", {{kLaneLevel, 1, 3, {}}, {kLaneReverb, 1, 3, {}}}, {{X(1), X(3), kBase, {kLaneLevel, kLaneReverb}}}},
        {"one effect twice", {{kLaneLevel, 1, 3, {}}, {kLaneLevel, 1, 3, {}}}, {{X(1), X(3), kBase, {kLaneLevel}}}},
        {"an entry for some layers only", {{kLaneLevel, 1, 3, {100}}}, {}},
        {"three overlapping ranges",
         {{kLaneLevel, 1, 5, {}}, {kLaneLevel, 2, 6, {}}, {kLaneReverb, 3, 7, {}}},
         {{X(1), X(5), kBase, {kLaneLevel}}, {X(2), X(6), kBase - 20, {kLaneLevel}}, {X(3), X(7), kBase - 40, {kLaneReverb}}}},
        {"ranges apart", {{kLaneLevel, 1, 2, {}}, {kLaneLevel, 3, 4, {}}},
         {{X(1), X(2), kBase, {kLaneLevel}}, {X(3), X(4), kBase, {kLaneLevel}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DLTrack& track = DLTracks[DLCurrentTrack];
        while (track.effectCount > 0) EffectListRemoveAt(track.effects, &track.effectCompanions, &track.effectCount, 0);
        for (const auto& [key, start, end, layers] : row.entries) AddTrackEffect(key, start, end, layers);
        // Only the table matters here, so the returned shapes are dropped.
        Pass1();
        // Must be fatal, as the loop below indexes the table by the expected count.
        ASSERT_EQ(EffectLaneTable.count, row.lanes.size()) << "the wrong number of lanes was built";
        for (size_t l = 0; l < row.lanes.size(); ++l) {
            const EffectLane& lane = EffectLaneTable.lanes[l];
            EXPECT_EQ(lane.xStart, row.lanes[l].xStart) << "lane " << l << " starts in the wrong place";
            EXPECT_EQ(lane.xEnd, row.lanes[l].xEnd) << "lane " << l << " ends in the wrong place";
            EXPECT_EQ(lane.bottom, row.lanes[l].bottom) << "lane " << l << " is not stacked where it should be";
            EXPECT_EQ(lane.top, lane.bottom - 20) << "lane " << l << " is not 20 points high";
            ASSERT_EQ(lane.items.size(), row.lanes[l].items.size()) << "lane " << l << " has the wrong items";
            for (size_t k = 0; k < lane.items.size(); ++k) {
                EXPECT_EQ(lane.items[k].key, row.lanes[l].items[k]) << "item " << k << " shows the wrong effect";
            }
        }
    }
    // The last layout: two items side by side, each at most 192 points, the last ending at the lane's end.
    DLTrack& track = DLTracks[DLCurrentTrack];
    while (track.effectCount > 0) EffectListRemoveAt(track.effects, &track.effectCompanions, &track.effectCount, 0);
    AddTrackEffect(kLaneLevel, 1, 2);
    AddTrackEffect(kLaneReverb, 1, 2);
    Pass1();
    const EffectLane& lane = EffectLaneTable.lanes[0];
    ASSERT_EQ(lane.items.size(), 2u);
    // The lane runs from 185 to 313, so its 128 points split into two items of 64, well below the
    // 192 limit.
    EXPECT_EQ(lane.items[0].xEnd - lane.items[0].xStart, (X(2) - X(1)) / 2) << "items do not share the lane";
    EXPECT_EQ(lane.items[1].xEnd, lane.xEnd) << "the last item does not end at the lane's end";
}

TEST_F(EffectLanes, TheHoveredItemShowsItsValueZonesAndAClickPicksThenUnpicksIt) {
    // The shift effect has two values. Its range makes a lane from 185 to 697, 512 points wide,
    // but the value zones take only the first 192 points, 96 for each value.
    AddTrackEffect(kLaneShift, 1, 5);
    Pass1();
    ASSERT_EQ(EffectLaneTable.count, 1u);
    // Copied and not referenced, because the second Pass1 below rebuilds the table.
    const EffectLaneItem item = EffectLaneTable.lanes[0].items[0];
    // Five points above the lane's bottom edge, inside its 20 points.
    const int32_t y = kBase - 5;
    struct Row {
        const char* name;
        int32_t dx;
        int32_t value;
    };
    // The pick starts at value 1, so the 0 expected in the first half has to come from the
    // pointer's place.
    PaletteArmed.valueIndex = 1;
    const Row rows[] = {{"first half", 40, 0}, {"second half", 150, 1}, {"beyond 192 points", 300, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An offset of 300 is past the value zones but still on the item, so it must hit.
        ASSERT_TRUE(HitTestEffectLanes(item.xStart + row.dx, y)) << "the lane item was not hit";
        EXPECT_EQ(HoveredLaneItem.value, row.value) << "the wrong value is under the pointer";
    }
    EXPECT_FALSE(HitTestEffectLanes(item.xStart + 10, kBase + 5)) << "a point below the lane hit it";
    // A miss also forgets the item hovered before.
    EXPECT_EQ(HoveredLaneItem.lane, -1);

    // The miss above cleared the hover, so the item is hovered again before drawing. The offset of
    // 150 lies in the second zone and gives the click below its value index 1.
    ASSERT_TRUE(HitTestEffectLanes(item.xStart + 150, y));
    const std::vector<Shape> drawn = Pass1();
    const int borders = static_cast<int>(std::count_if(drawn.begin(), drawn.end(), [&](const Shape& s) {
        return s.Vertical() && s.Alpha() == 0xFF && s.x == static_cast<float>(item.xStart + 96);
    }));
    EXPECT_EQ(borders, 1) << "the hovered item of a two-value effect does not show one value border";

    EXPECT_TRUE(ClickEffectLane(false, false)) << "a click on a lane item was not taken";
    EXPECT_EQ(PaletteArmed.key, kLaneShift) << "the click did not pick the item's effect";
    EXPECT_EQ(PaletteArmed.valueIndex, 1u) << "the click did not pick the value under the pointer";
    EXPECT_EQ(NoteSelectionSet->start, 1.0f) << "the selection did not take the item's range";
    EXPECT_EQ(NoteSelectionSet->end, 5.0f);
    ASSERT_EQ(TemporalEffectPointList.count, 1u) << "the picked effect was not listed for editing";
    EXPECT_EQ(TemporalEffectPointList.points[0].effectIndex, 0u);
    // A negative note index marks a box of the track and not of a note.
    EXPECT_LT(TemporalEffectPointList.points[0].noteIndex, 0) << "the listed box is not track-level";

    // Emptied by hand, so that a click that listed the effect again would show as a count of 1.
    TemporalEffectPointList.count = 0;
    EXPECT_TRUE(ClickEffectLane(false, false)) << "a second click on the picked item was not taken";
    EXPECT_EQ(TemporalEffectPointList.count, 0u) << "a second click listed the picked effect again";
    EXPECT_TRUE(ClickEffectLane(false, true)) << "a drag over the hovered item was not consumed";

    // An item whose entry has gone is forgotten at the next click.
    DLTrack& track = DLTracks[DLCurrentTrack];
    // No new pass follows, so the table and the hover still name the removed entry. The click has
    // to check the track's list itself.
    EffectListRemoveAt(track.effects, &track.effectCompanions, &track.effectCount, 0);
    EXPECT_FALSE(ClickEffectLane(false, false)) << "a click on a vanished entry was taken";
    EXPECT_EQ(HoveredLaneItem.lane, -1) << "the vanished entry's item stayed hovered";
}

TEST_F(EffectLanes, AtMost128LanesAreBuilt) {
    for (int i = 0; i < 129; ++i) {
        const float start = 1.0f + 0.01f * static_cast<float>(i);
        // The starts are 0.01 s apart, from 1.00 to 2.28 s, and each range lasts 3 s. No two
        // ranges are equal, so none share a lane, and all overlap.
        AddTrackEffect(kLaneLevel, start, start + 3.0f);
    }
    Pass1();
    // Only 30 lanes of 20 points fit between 600 and the top of the view, so the limit belongs to
    // the table and not to the visible height.
    EXPECT_EQ(EffectLaneTable.count, 128u) << "the 129th lane was not dropped";
}

TEST_F(EffectLanes, LanesApartInTimeShareARowAndEachIsHovered) {
    AddTrackEffect(kLaneLevel, 1, 2);
    AddTrackEffect(kLaneReverb, 3, 4);
    Pass1();
    ASSERT_EQ(EffectLaneTable.count, 2u);
    ASSERT_EQ(EffectLaneTable.lanes[1].bottom, kBase) << "lanes apart in time should share the bottom row";
    const EffectLaneItem& second = EffectLaneTable.lanes[1].items[0];
    // The first lane of the row ends at 313 and this one starts at 441, so the search must go on
    // past a lane at the right height that misses in x.
    ASSERT_TRUE(HitTestEffectLanes(second.xStart + 5, kBase - 5)) << "the later lane of the row was not hovered";
    EXPECT_EQ(HoveredLaneItem.lane, 1);
    // The entry index counts in the track's effect list; it is 1 here because the reverb was
    // appended second.
    EXPECT_EQ(HoveredLaneItem.entryIndex, 1) << "the hover names the wrong entry";
    // 2.5 s lies at x = 377, between the two lanes.
    EXPECT_FALSE(HitTestEffectLanes(X(2.5f), kBase - 5)) << "the gap between the lanes was hovered";
}

TEST_F(EffectLanes, TheBoxesHoverAndPressReachTheLanesFirst) {
    AddTrackEffect(kLaneShift, 1, 5);
    Pass1();
    ASSERT_EQ(EffectLaneTable.count, 1u);
    const EffectLaneItem item = EffectLaneTable.lanes[0].items[0];
    TemporalEffectAnchor.fepId = CurrentFepId();  // a box was under the pointer before
    {
        // The hover runs with the edit lock held; the block releases it before the help and the
        // press.
        EditLockGuard lock;
        EXPECT_TRUE(TemporalEffectHover(item.xStart + 40, kBase - 5, 2.0f, 30.0f)) << "the lane item was not hovered";
    }
    EXPECT_EQ(HoveredLaneItem.item, 0);
    // The lane item takes the pointer from the boxes, so there is never a box and a lane item
    // under it together.
    EXPECT_EQ(TemporalEffectAnchor.fepId, kNoEffectFep) << "a hovered lane item left a box under the pointer";

    // The help names the lane item before any note under it; a chord name's help the same way.
    char16_t key[kEffectHelpKeyUnits] = {};
    ASSERT_TRUE(TemporalEffectHelpKey(key)) << "a hovered lane item offered no help";
    EXPECT_EQ(std::u16string(key), u"POSITIONMODE_OVERBLOCK");
    struct Row {
        const char* effect;
        bool chord;
        std::u16string id;
    };
    // Each row has a note under the pointer, so the first two show that an effect's help and a
    // chord name's help both win over the note's.
    for (const Row& row : {Row{"POSITIONMODE_OVERBLOCK", false, u"POSITIONMODE_OVERBLOCK"},
                           Row{nullptr, true, u"GUITARCHORD_SYMBOL"}, Row{nullptr, false, u"POSITIONMODE_OVERNOTE"}}) {
        HelpSituation s{};
        // Set to -1 for no control and no popup command, so that the help falls through to what
        // lies under the pointer in the view.
        s.transportControl = -1;
        s.popupCommand = -1;
        s.note = true;
        s.editMode = kEditModeMoveResize;
        s.temporalEffectHelpId = row.effect;
        s.chordSymbol = row.chord;
        std::u16string id;
        std::u16string text;
        HelpForSituation(s, &id, &text);
        EXPECT_EQ(id, row.id) << "the wrong help over a note with " << (row.effect ? row.effect : "no effect")
                              << (row.chord ? " and a chord name" : "");
    }

    // A press over the item picks its effect and lists its box with a hit box around the range.
    ASSERT_TRUE(TemporalEffectMouse(false)) << "the press on a lane item was not taken";
    // The press was given no position: it used the item that the hover above left in
    // HoveredLaneItem.
    EXPECT_EQ(PaletteArmed.key, kLaneShift) << "the press did not pick the item's effect";
    ASSERT_EQ(TemporalEffectPointList.count, 1u) << "the picked effect was not listed";
    const TemporalEffectPoint& listed = TemporalEffectPointList.points[0];
    // Compares addresses: the box must refer to the live pick, not to a copy of it.
    EXPECT_EQ(listed.selection, &PaletteArmed) << "the listed box is not shown under the pick";
    EXPECT_LT(listed.hitStart, 1.0f) << "the listed box has no margin before its start";
    EXPECT_GT(listed.hitEnd, 5.0f) << "the listed box has no margin after its end";

    // The anchor and the hovered lane item are two forms of one hover, so both are cleared
    // together.
    ClearEffectAnchor();
    EXPECT_EQ(HoveredLaneItem.lane, -1) << "clearing the anchor kept the hovered lane item";
}
