// The Feps panel over a fixture FepList: the rows it lists (palettes left out, the current Fep's FepCuts
// under it, the glyphs and texts by state, the reveal mark reported once), the marks that clicks leave with
// Control, Shift and secondary clicks and the menu the secondary click opens, a second click that does not
// close a Fep the double click activated, a plain press starting a row drag, reordering by dropping a row
// above or below another with CurrentFep following its entry, previews refused and checked, revealing
// a FepCut of a collapsed Fep (a built-in palette's as a sound of its group in the Sounds panel), and a
// Fep dropped onto the editor whose notes the pointer carries on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document/fep_owned_track_fixture.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "editor/drag/drag_action.h"
#include "editor/held_modifiers.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/side_panels.h"
#include "gui/fep_list_panel.h"
#include "gui/fep_list_panel_events.h"
#include "gui/fep_play_preview.h"
#include "gui/fep_row_drop.h"
#include "gui/gui_panels.h"
#include "gui/main_view_hover.h"
#include "gui/panel_hover_preview.h"
#include "gui/panel_layout.h"
#include "gui/panel_titles.h"
#include "gui/popup_menu.h"
#include "gui/side_panel_drawing.h"
#include "gui/side_panel_pointer.h"
#include "gui/side_panel_refresh.h"
#include "gui/toolkit/view_rects.h"
#include "platform/mutex.h"
#include "platform/wide_string.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_table.h"
#include "document/tracks/track_content_hash.h"
#include "../editor/playback_teardown.h"

namespace {

// One line of a fixture list. A loaded entry gets a track. The states used here are 100 for a
// finished Fep, 40 for one being separated and 255 for one still waiting.
struct Entry {
    const char16_t* name;
    bool loaded;
    uint8_t state;
};

// The top of the child row with that id within the panel's content (0 at the first row), -1 when it is
// not shown.
int32_t ContentTopOfChild(const GuiPanel& panel, uint64_t childId) {
    int32_t y = 0;
    for (const PanelItem& row : panel.rows) {
        // The row's own height is added before its children are visited, so y is then the top of
        // the first child. With rows 23 high, the third child of the first row starts at 23 + 2 x
        // 23 = 69.
        y += PanelEntryHeight(&row);
        // Children of a collapsed row take no height and cannot be found, so looking for one ends
        // in -1.
        if ((row.flags & kRowCollapsed) != 0) continue;
        for (const PanelItem& child : row.children) {
            if (child.id == childId) return y;
            y += PanelEntryHeight(&child);
        }
    }
    return -1;
}

// Sets up one open Feps panel and clears the global state that the panel's events read: dock
// slots, selection anchor, activation flag and preview layer. A test usually calls MakeEntries,
// perhaps AddCuts, then Build, and then sends events either straight to the row handler through
// NameEvent or as mouse input after LayOutOnScreen.
class FepListPanelTest : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        FreePanels();
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
        GuiPanels.resize(1);
        InitPanel(&GuiPanels[0], kFepsPanelIdentity, kPanelSideLeft, 0, kPanelOpen, 240, 210, 1);
        GuiPanels[0].stateTime = 0;
        // Some tests replace the global view rectangle, and TearDown puts this one back.
        savedView_ = MainViewRect;
        FepListAnchor = -1;
        ActivatedFepWasLoaded = false;
        LayerAnchorFepId = kNoFepId;
        PreviewLayer = -1;
    }
    void TearDown() override {
        // A row's preview plays through the player: it must be gone before the next test.
        EXPECT_TRUE(StopPlaybackAndWait()) << "a preview the test started did not end";
        // A menu or a drag left open by a test must be ended before the panels and Feps it refers
        // to are freed.
        ClosePopupMenu();
        EndPanelDrag(true);
        DragAction = kDragNone;
        FreePanels();
        MainViewRect = savedView_;
        FepOwnedTrackFixture::TearDown();
    }

    // Looks the panel up on each call, because a reference kept by a test may become invalid when
    // another panel is added to GuiPanels.
    static GuiPanel& Panel() { return GuiPanels[0]; }

    // Places the built panel with its header at the top left of the view and lays its rows out there.
    static void LayOutOnScreen() {
        // The sides are top, left, bottom, right. The header is 25 high and the content begins
        // where it ends, at 34, leaving 200 for the rows.
        Panel().headerRect = Rect32{9, 8, 34, 230};
        Panel().contentRect = Rect32{34, 8, 234, 218};
        // This gives the entries the rectangles from which the mouse tests take their pointer
        // positions.
        LayoutPanelItems(&Panel(), 0);
    }

    // The FepList of the entries; the first loaded entry becomes current, showing itself.
    static void MakeEntries(const std::vector<Entry>& entries) {
        // FepListResize takes no size, so the count has to be set before it.
        FepListCount = static_cast<uint32_t>(entries.size());
        ASSERT_TRUE(FepListResize());
        // A negative CurrentFep means that no loaded entry has been met yet. The loop relies on
        // this to pick the first one.
        CurrentFep = -1;
        for (uint32_t i = 0; i < FepListCount; ++i) {
            ASSERT_TRUE(FepListEntryInit(i));
            FepListEntry& entry = FepListEntries[i];
            WideCopy(entry.name, kFepNameCapacity, entries[i].name);
            entry.fepperState = entries[i].state;
            // This line has to come before CurrentFep is set below. Otherwise the first loaded
            // entry's track would be added without being made current.
            entry.track = entries[i].loaded ? AddTrack(FixtureTrack{}, CurrentFep < 0) : -1;
            if (entries[i].loaded && CurrentFep < 0) CurrentFep = static_cast<int32_t>(i);
        }
    }
    // Gives the entry count FepCuts; a Fepple at each index in fepples (kept ones with flags 40).
    static void AddCuts(int32_t index, uint32_t count, const std::vector<uint32_t>& fepples = {}) {
        FepListEntry& entry = FepListEntries[index];
        entry.cuts = static_cast<FepCutEntry*>(std::calloc(count, sizeof(FepCutEntry)));
        ASSERT_NE(entry.cuts, nullptr);
        // The count is stored in 8 bits, so a test can ask for at most 255 FepCuts.
        entry.cutCount = static_cast<uint8_t>(count);
        for (uint32_t c = 0; c < count; ++c) FepCutEntryInit(&entry.cuts[c], index);
        // The bits are added with OR, so whatever FepCutEntryInit put in the flags stays.
        for (uint32_t c : fepples) entry.cuts[c].flags |= 40;
        // Without this flag the Fep's row is collapsed. Tests that need a collapsed Fep clear it
        // again.
        entry.flags |= kFepShowCuts;
    }
    static uint64_t Build() {
        PanelRebuild.feps = 1;
        uint64_t reveal = 0;
        // The helper returns a value, which rules out ASSERT_TRUE, so a failed build is recorded
        // and the test goes on.
        EXPECT_TRUE(FepListPanelBuild(&Panel(), &reveal)) << "the rows could not be built";
        // Cleared so that a test calling FepListPanelBuild directly sees how the panel behaves
        // when no rebuild is due.
        PanelRebuild.feps = 0;
        return reveal;
    }
    // The names come in list order, not in the order in which the Feps were marked.
    static std::vector<std::u16string> MarkedNames() {
        std::vector<std::u16string> names;
        for (uint32_t i = 0; i < FepListCount; ++i) {
            if ((FepListEntries[i].flags & kFepMarked) != 0) names.emplace_back(FepListEntries[i].name);
        }
        return names;
    }
    static std::vector<std::u16string> Names() {
        std::vector<std::u16string> names;
        for (uint32_t i = 0; i < FepListCount; ++i) names.emplace_back(FepListEntries[i].name);
        return names;
    }
    // One event on the name entry of the Fep at index.
    static int32_t NameEvent(int32_t index, bool second, bool secondary, bool release) {
        PanelEntry entry{};
        // The entry carries nothing but the control id, which is enough for the handler to tell
        // the name from the row's other parts. The pointer position is passed as 0, 0.
        entry.controlId = kFepCodeName;
        return FepListPanelRowEvent(0, 0, second, secondary, release, Panel().serial, FepListEntries[index].fepId, -1,
                                    &entry);
    }

private:
    Rect32 savedView_{};
};

TEST_F(FepListPanelTest, RowsListTheFepsWithTheCurrentFepsFepCutsAndReportARevealOnce) {
    // The entry named in # marks is a palette and gets no row, so later rows sit one below their
    // list index: rows[1] is Later, rows[2] is Growing and rows[3] is Queued.
    MakeEntries({{u"Song", true, 100}, {u"#Classic#", false, 100}, {u"Later", false, 100}, {u"Growing", false, 40},
                 {u"Queued", false, 255}});
    AddCuts(0, 2, {1});
    // The second FepCut is both a kept Fepple and the one to reveal, so one build covers its glyph
    // and the reveal.
    FepListEntries[0].cuts[1].flags |= kFepCutRevealMark;
    const uint64_t reveal = Build();

    ASSERT_EQ(Panel().rows.size(), 4u) << "every Fep but the Sound Palette entry should have a row";
    const PanelItem& song = Panel().rows[0];
    EXPECT_EQ(song.type, kFepRowType);
    EXPECT_EQ(song.id, FepListEntries[0].fepId);
    EXPECT_NE(song.flags & kFepRowCurrent, 0) << "the current Fep showing itself is flagged";
    EXPECT_EQ(song.flags & kRowCollapsed, 0) << "a Fep whose FepCuts are shown is open";
    EXPECT_EQ(std::get<PanelTextPayload>(song.entries[0].payload).text, std::u16string(1, kFepGlyphLoaded));
    EXPECT_EQ(std::get<PanelTextPayload>(Panel().rows[1].entries[0].payload).text, std::u16string(1, kFepGlyphUnloaded));
    EXPECT_EQ(song.entries[0].controlId, kFepCodeExpander) << "a Fep with FepCuts gets the expander";
    EXPECT_EQ(Panel().rows[1].entries[0].controlId, kFepCodeIcon) << "a Fep without FepCuts gets the plain icon";

    // Entry 0 is the expander or icon, and the finished Fep's name, tempo and duration follow in
    // this order. The time left takes the third place while a Fep is being separated.
    const std::vector<uint32_t> codes = {song.entries[1].controlId, song.entries[2].controlId, song.entries[3].controlId};
    EXPECT_EQ(codes, (std::vector<uint32_t>{kFepCodeName, kFepCodeTempo, kFepCodeDuration}));
    EXPECT_EQ(Panel().rows[2].entries.size(), 3u) << "a Fep being separated shows its time left";
    EXPECT_EQ(Panel().rows[2].entries[2].controlId, kFepCodeTimeLeft);
    EXPECT_EQ(Panel().rows[3].entries.size(), 2u) << "a waiting Fep shows its icon and name only";

    ASSERT_EQ(song.children.size(), 2u) << "the current Fep lists its two FepCuts";
    EXPECT_EQ(song.children[0].type, kFepCutRowType);
    EXPECT_EQ(song.children[1].id, FepListEntries[0].cuts[1].fepId);
    // Entry 1 of a FepCut's row holds the Fepple glyph.
    const PanelTextPayload& fepple = std::get<PanelTextPayload>(song.children[1].entries[1].payload);
    EXPECT_EQ(fepple.text, std::u16string(1, kFeppleGlyphKept)) << "a kept Fepple shows its kept glyph";
    EXPECT_EQ(fepple.colour, (PanelRgb{204, 34, 41}));
    EXPECT_TRUE(Panel().rows[1].children.empty()) << "FepCuts are listed under the current Fep only";

    EXPECT_EQ(reveal, FepListEntries[0].cuts[1].fepId) << "the marked FepCut is the row to reveal";
    EXPECT_EQ(FepListEntries[0].cuts[1].flags & kFepCutRevealMark, 0) << "the reveal mark is cleared";
    // 0x7fffffffffffffff is the answer for nothing to reveal. The first build consumed the mark,
    // so the panel does not scroll to the same row again on every rebuild.
    EXPECT_EQ(Build(), 0x7fffffffffffffffULL) << "a second build reveals nothing";

    // The name changes in the list while the rebuild flag is clear. The builder still answers true
    // but leaves the old rows, so a change shows only after the flag has been set.
    WideCopy(FepListEntries[2].name, kFepNameCapacity, u"Renamed");
    uint64_t untouched = 0;
    ASSERT_TRUE(FepListPanelBuild(&Panel(), &untouched));
    EXPECT_EQ(std::get<PanelTextPayload>(Panel().rows[1].entries[1].payload).text, u"Later")
        << "without its rebuild flag the panel keeps its rows";
}

// clicked and markedBefore are indices into the list, while markedAfter holds names in list order.
// A menu of 0 means that none is open.
struct MarkCase {
    const char* what;
    bool control;
    bool shift;
    bool secondary;
    int32_t clicked;
    std::vector<int32_t> markedBefore;
    std::vector<std::u16string> markedAfter;
    uint32_t menu;
};

TEST_F(FepListPanelTest, ClicksMarkFepsAsModifiersAskAndSecondaryClicksOpenTheRightMenu) {
    // A plain click leaves the clicked Fep as the only marked one, or unmarks it if it already
    // was. Control-click adds the current Fep, Song, along with the clicked one. The Shift range
    // runs from index 0 to 3 and skips the palette at 2. A secondary click keeps the marks when
    // the clicked Fep is one of several marked, and otherwise replaces them.
    const std::vector<MarkCase> cases = {
        {"a click on an unloaded Fep", false, false, false, 1, {}, {u"Other"}, 0},
        {"a click with another Fep marked", false, false, false, 1, {3}, {u"Other"}, 0},
        {"a click while two Feps are marked", false, false, false, 1, {1, 3}, {u"Other"}, 0},
        {"a click on the only marked Fep", false, false, false, 1, {1}, {}, 0},
        {"Control-click", true, false, false, 1, {}, {u"Song", u"Other"}, 0},
        {"Shift-click from the current Fep", false, true, false, 3, {}, {u"Song", u"Other", u"Third"}, 0},
        {"a secondary click with one other Fep marked", false, false, true, 1, {3}, {u"Other"}, PopupFep},
        {"a secondary click on one of two marked Feps", false, false, true, 1, {1, 3}, {u"Other", u"Third"},
         PopupFepListSelection},
    };
    for (const MarkCase& c : cases) {
        MakeEntries({{u"Song", true, 100}, {u"Other", false, 100}, {u"#Classic#", false, 100}, {u"Third", false, 100}});
        // Without an anchor, a Shift range starts at the current Fep.
        FepListAnchor = -1;
        for (int32_t i : c.markedBefore) FepListEntries[i].flags |= kFepMarked;
        {
            // The modifiers are held by this object and released at the end of the block, before
            // the results are checked.
            HeldModifiers held(c.control, c.shift, false);
            // A primary click acts at its release and a secondary click at its press, so release
            // is the opposite of secondary.
            EXPECT_EQ(NameEvent(c.clicked, false, c.secondary, !c.secondary), 1) << c.what;
        }
        EXPECT_EQ(MarkedNames(), c.markedAfter) << c.what << " leaves the wrong marks";
        EXPECT_EQ(PopupState.menuType, c.menu) << c.what << " opens the wrong menu";
        EXPECT_EQ(CurrentFep, 0) << c.what << " must not activate another Fep";
        // Each case starts from a fresh list, and a menu left open would be read as the next
        // case's result. The list goes before the track table, because its entries hold track
        // indices.
        ClosePopupMenu();
        FepListReset();
        ResetTable();
    }
}

TEST_F(FepListPanelTest, ASecondClickAfterActivatingALoadedFepKeepsItOpenAndAPressStartsARowDrag) {
    MakeEntries({{u"Song", true, 100}, {u"Other", false, 100}});
    // Set by hand to the state the first click of the double click leaves behind when it activates
    // a loaded Fep.
    ActivatedFepWasLoaded = true;
    EXPECT_EQ(NameEvent(0, true, false, false), 1);
    EXPECT_GE(FepListEntries[0].track, 0) << "the double click that activated the Fep must not close it";
    EXPECT_FALSE(ActivatedFepWasLoaded) << "the second click clears the flag";

    // This is a press and not a release, so it starts a drag and leaves marking to the release.
    EXPECT_EQ(NameEvent(1, false, false, false), 1);
    ASSERT_NE(PanelDrag, nullptr) << "a plain press on a Fep's name starts a row drag";
    EXPECT_EQ(PanelDrag->kind, kPanelDragRow);
    EXPECT_EQ(PanelDrag->rowId, FepListEntries[1].fepId);
    EXPECT_TRUE(MarkedNames().empty()) << "the press itself marks nothing";
}

TEST_F(FepListPanelTest, DroppingAFepRowAboveOrBelowAnotherMovesItAndTheCurrentFepFollows) {
    struct Case {
        // source and target are indices before the drop. Side 2 drops above the target, side 3
        // below it, and side 1 changes nothing.
        int32_t source;
        int32_t target;
        uint32_t side;
        std::vector<std::u16string> order;
    };
    const std::vector<Case> cases = {
        {0, 2, 3, {u"B", u"C", u"A"}}, {0, 2, 2, {u"B", u"A", u"C"}}, {2, 0, 2, {u"C", u"A", u"B"}},
        {2, 0, 3, {u"A", u"C", u"B"}}, {0, 2, 1, {u"A", u"B", u"C"}},
    };
    for (const Case& c : cases) {
        MakeEntries({{u"A", true, 100}, {u"B", false, 100}, {u"C", false, 100}});
        // Both ids are read before the call, since the indices stop matching once entries move.
        FepListPanelDropReorder(FepListEntries[c.source].fepId, FepListEntries[c.target].fepId, c.side);
        EXPECT_EQ(Names(), c.order) << "dropping entry " << c.source << " at side " << c.side << " of " << c.target;
        ASSERT_GE(CurrentFep, 0);
        // CurrentFep is an index, so it must change whenever A shifts. In the first case A itself
        // moves from 0 to 2; in the third, C lands above it and pushes it from 0 to 1.
        EXPECT_EQ(std::u16string(FepListEntries[CurrentFep].name), u"A") << "CurrentFep must stay on its entry";
        FepListReset();
        ResetTable();
    }
}

TEST_F(FepListPanelTest, PreviewsOfTheCurrentDocumentAndOfUnfinishedFepsAreRefusedAndChecksPlayNothing) {
    MakeEntries({{u"Song", true, 100}, {u"Other", false, 100}, {u"Growing", false, 40}});
    // The third argument is 0 for playing and 1 for merely checking whether a preview is possible.
    // This call asks to play and is still refused.
    EXPECT_EQ(FepPlayPreview(FepListEntries[0].fepId, -1, 0, 0), 0) << "the whole current document is not previewed";
    EXPECT_EQ(FepPlayPreview(FepListEntries[1].fepId, -1, 1, 0), 1) << "another finished Fep can be previewed";
    // A track of -1 means that the Fep is not loaded.
    EXPECT_EQ(FepListEntries[1].track, -1) << "a check must not load the Fep";
    EXPECT_EQ(FepPlayPreview(FepListEntries[2].fepId, -1, 1, 0), 0) << "a Fep being separated is not previewed";
    EXPECT_EQ(FepPlayPreview(12345678, -1, 1, 0), 0) << "an unknown id is not previewed";
}

TEST(LayerPreviewGroup, MembershipFollowsTheGroupAndThePreviewedLayer) {
    const uint16_t group[] = {2, 4};
    struct Case {
        const uint16_t* group;
        uint32_t count;
        uint16_t layer;
        uint16_t previewLayer;
        bool in;
    };
    // Without a group pointer no layer belongs. With one, the previewed layer itself belongs even
    // if the group does not list it, as in 5 previewing 5. Another layer belongs when both are
    // listed, so 4 belongs while 2 is previewed but 2 does not while 5 is.
    const std::vector<Case> cases = {
        {nullptr, 0, 2, 2, false}, {group, 0, 3, 3, true}, {group, 0, 2, 3, false}, {group, 2, 4, 2, true},
        {group, 2, 3, 2, false},   {group, 2, 5, 5, true}, {group, 2, 2, 5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayerInPreviewGroup(c.layer, c.group, c.count, c.previewLayer), c.in)
            << "layer " << c.layer << " previewing " << c.previewLayer << " with " << c.count << " in the group";
    }
}

TEST_F(FepListPanelTest, RevealingAFepCutOfACollapsedFepShowsTheFepCutsScrollsToItAndOpensAPanel) {
    // The view is 300 high, too little for the 21 rows of 23, which need 483, so the panel has to
    // scroll.
    MainViewRect = Rect32{0, 0, 300, 1000};
    MakeEntries({{u"Song", true, 100}, {u"Other", false, 100}});
    AddCuts(0, 20);
    // AddCuts opened the Fep, and this closes it again before the first build.
    FepListEntries[0].flags &= static_cast<uint16_t>(~kFepShowCuts);
    PanelRebuild.feps = 1;
    ASSERT_TRUE(RefreshPanels(1));
    ASSERT_NE(Panel().rows[0].flags & kRowCollapsed, 0) << "the Fep starts collapsed";

    RevealFepInPanel(0, 18);
    EXPECT_NE(FepListEntries[0].flags & kFepShowCuts, 0) << "the Fep shows its FepCuts";
    EXPECT_EQ(Panel().rows[0].flags & kRowCollapsed, 0) << "the Fep's row is expanded";
    // The Fep's own row and 18 FepCuts lie above the one at index 18, so its top is 19 x 23 = 437.
    const int32_t rowTop = 23 * (1 + 18);
    const int32_t visible = Panel().contentRect.bottom - Panel().contentRect.top;
    ASSERT_GT(visible, 0);
    // The target is where the scroll is heading, so the test need not wait for any movement to
    // end. It must lie between rowTop + 23 - visible and rowTop.
    const int32_t scroll = Panel().verticalScroll.target;
    EXPECT_LE(scroll, rowTop) << "the FepCut's row must not lie above the visible rows";
    EXPECT_GE(scroll + visible, rowTop + 23) << "the FepCut's row must lie within the visible rows";

    Panel().state = kPanelCollapsed;
    // An index of -1 asks for the Fep itself and none of its FepCuts.
    RevealFepInPanel(0, -1);
    EXPECT_EQ(Panel().state, kPanelOpen) << "revealing a Fep in a collapsed panel opens it";
}

TEST_F(FepListPanelTest, RevealingASoundOfABuiltInPaletteOpensItsGroupInTheSoundsPanelAndScrollsToIt) {
    constexpr uint32_t kSoundsPanel = 7;
    MainViewRect = Rect32{0, 0, 300, 1000};
    MakeEntries({{u"#Kicks#", false, 100}});
    AddCuts(0, 20);
    // The palette table is global, so sounds left in it would form further groups. It is emptied
    // again at the end of the test.
    DLFreeSoundPalette();
    for (uint32_t c = 0; c < 20; ++c) {
        // The fingerprint links a FepCut to its sound, whose key is made from the same number. The
        // FepCut at index 18 therefore belongs to the sound made from 118.
        FepListEntries[0].cuts[c].fingerprint = 100 + c;
        // The names run from Kick A to Kick T, so their alphabetical order is also the order of
        // insertion.
        const std::u16string name = u"Kick " + std::u16string(1, static_cast<char16_t>(u'A' + c));
        PaletteEntry* sound = DLAddPaletteEntry(name.c_str(), 0, 0, SoundKeyFromFingerprint(100 + c), 0, 1,
                                                kSoundsPanel, kPaletteKeyAfterLast, kPaletteInsertAfter);
        ASSERT_NE(sound, nullptr);
        // The shared source Fep is what gathers the 20 sounds into one group.
        sound->sourceFepId = FepListEntries[0].fepId;
        sound->flags = 0;  // the group starts closed
    }
    GuiPanels.emplace_back();
    InitPanel(&GuiPanels.back(), kSoundsPanel, kPanelSideLeft, 0, kPanelOpen, 240, 210, 2);
    GuiPanels.back().stateTime = 0;
    PanelRebuild.soundFamily = 1;
    ASSERT_TRUE(RefreshPanels(1));
    // Taken after the panel has been added, as growing GuiPanels may move its elements.
    GuiPanel& sounds = GuiPanels.back();
    ASSERT_EQ(sounds.rows.size(), 1u) << "the Fep's sounds should form one group";
    ASSERT_NE(sounds.rows[0].flags & kRowCollapsed, 0) << "the group starts collapsed";

    // The same call as for an ordinary Fep. The Feps panel has no row for a palette, so the reveal
    // goes to the Sounds panel.
    RevealFepInPanel(0, 18);
    // The open state is kept in the palette table as well as in the row, so that it survives the
    // next rebuild of the rows.
    EXPECT_NE(PaletteTable[0].flags & kPaletteExpanded, 0) << "the group should keep its open state";
    EXPECT_EQ(GuiPanels.back().rows[0].flags & kRowCollapsed, 0) << "the group's row is expanded";
    EXPECT_GT(GuiPanels.back().verticalScroll.target, 0) << "the panel scrolls towards the 19th sound";
    const Rect32 content = GuiPanels.back().contentRect;
    constexpr int32_t kRowHeight = 23;
    // The position is measured from the rows as built, which also covers the group's own row. It
    // would be -1 if the group were still collapsed.
    const int32_t rowTop = ContentTopOfChild(GuiPanels.back(), SoundKeyFromFingerprint(118));
    ASSERT_GE(rowTop, 0) << "the revealed sound should be listed";
    const int32_t scroll = GuiPanels.back().verticalScroll.target;
    EXPECT_LE(scroll, rowTop) << "the sound's row must not lie above the visible rows";
    EXPECT_GE(scroll + (content.bottom - content.top), rowTop + kRowHeight) << "the sound's row must lie within them";
    EXPECT_EQ(Panel().rows.size(), 0u) << "the Feps panel lists no palette";
    DLFreeSoundPalette();
}

TEST(DroppedGroupNames, LayerGroupsAreNamedAfterTheFepAndTheirLayersAndCutOnceTooLong) {
    const std::u16string longName(60, u'x');
    const char16_t* two[] = {u"Bass", u"Drums"};
    // Five names of 60 characters are more than the limit can hold, which forces the cut.
    const char16_t* five[] = {longName.c_str(), longName.c_str(), longName.c_str(), longName.c_str(), longName.c_str()};
    EXPECT_EQ(DroppedGroupName(u"Song", nullptr, 0), u"Song") << "a whole Fep keeps its name";
    EXPECT_EQ(DroppedGroupName(u"Song", two, 1), u"Song - Bass") << "one layer follows the Fep's name";
    EXPECT_EQ(DroppedGroupName(u"Song", two, 2), u"Song - Bass, Drums") << "further layers are listed";
    const std::u16string cut = DroppedGroupName(u"Song", five, 5);
    EXPECT_EQ(cut.back(), u'\u2026') << "five long layer names end in an ellipsis";
    EXPECT_LE(cut.size(), 255u) << "the name stays within 254 characters and the ellipsis";
    // The start "Song - " takes 7 characters, the first name 60 and each further name 62 with its
    // comma and space. Four names and the ellipsis make 254. A fifth name would pass the limit, so
    // it is left out whole and not cut in the middle.
    EXPECT_EQ(cut.size(), 7u + 60u + 3u * 62u + 1u) << "four names fit before the ellipsis";
}

TEST_F(FepListPanelTest, AFepDroppedOntoTheEditorLandsItsNotesAsANamedSelectedGroup) {
    MakeEntries({{u"Song", true, 100}, {u"Riff", false, 100}});
    FixtureTrack riff;
    riff.notes = {FixtureNote{0.0f, 1.0f}, FixtureNote{1.0f, 2.0f}};
    // The second Fep gets its track here, not made current, so the drop has a loaded source apart
    // from the document it lands in.
    FepListEntries[1].track = AddTrack(riff, false);
    for (uint32_t i = 0; i < 2; ++i) NoteAt(FepListEntries[1].track, i).part.volume = 6000;
    const int32_t current = DLCurrentTrack;
    ASSERT_GE(current, 0);
    // The drop depends on a panel drag being under way. Without one it answers 0 and leaves the
    // current track's notes alone.
    EXPECT_EQ(FepCreateFromSelection(0, 0, FepListEntries[1].fepId, -1), 0) << "without a panel drag nothing is dropped";
    EXPECT_EQ(DLTracks[current].noteLists[0].count, 0u);
    // The drag is begun while the side panels' mutex is held, and the mutex is released before the
    // drop is made.
    SidePanelsLock();
    // The drag carries the Riff row, with UINT64_MAX for no child, which stands for the whole Fep.
    BeginPanelDrag(kPanelDragRow, 0, 0, 0.0f, Panel().serial, FepListEntries[1].fepId, UINT64_MAX, nullptr, kFepRowType);
    ReleaseMutex(&SidePanelsMutex);
    ASSERT_EQ(FepCreateFromSelection(0, 0, FepListEntries[1].fepId, -1), 1) << "the drop should be taken";
    EXPECT_EQ(PanelDrag, nullptr) << "the drop ends the panel's drag";
    // One drag hands over to another: the panel's ends and a move of the copied notes begins, so
    // the user can go on placing them without pressing again.
    EXPECT_EQ(DragAction, kDragMoveNotes) << "the pointer should carry the copied notes on";
    ASSERT_NE(NoteSelectionSet, nullptr);
    EXPECT_EQ(NoteSelectionSet->count, 2u) << "the copies are what the pointer moves";
    // The test stands in for the end of that move: it clears the action and then frees the
    // snapshots the move works with.
    DragAction = kDragNone;
    FreeNoteDragSnapshots();
    EXPECT_EQ(DLTracks[current].noteLists[0].count, 2u) << "both notes of the dropped Fep are copied";
    const NoteGroupNode* group = DLTracks[current].groupHead;
    ASSERT_NE(group, nullptr) << "the copies form a group";
    ASSERT_NE(group->name, nullptr);
    EXPECT_EQ(std::u16string(group->name), u"Riff") << "the group is named after the dropped Fep";
    // The drop copies and does not move, so the source track still has its two notes.
    EXPECT_EQ(DLTracks[FepListEntries[1].track].noteLists[0].count, 2u) << "the source keeps its notes";
}


TEST_F(FepListPanelTest, TheNewFepButtonCreatesAnEmptyFepAndMakesItCurrent) {
    PanelEntry button{};
    button.controlId = kFepCodeNewFep;
    // The release is answered with 1 like the press, but creates nothing. Were both to act, one
    // click would make two Feps.
    EXPECT_EQ(FepListNewFepButton(0, 0, false, false, true, &button), 1);
    EXPECT_EQ(FepListCount, 0u) << "the release of the button does nothing";
    EXPECT_EQ(FepListNewFepButton(0, 0, false, false, false, &button), 1);
    ASSERT_EQ(FepListCount, 1u) << "a press on the button creates a Fep";
    EXPECT_EQ(CurrentFep, 0) << "the new Fep becomes current";
    EXPECT_GE(FepListEntries[0].track, 0) << "the new Fep is loaded with an empty track";
}


TEST(PanelFlyIn, ANewFepCutsTextSlidesInOver750Milliseconds) {
    // The share reaches 1 at 750 ms and stays there, so a late frame cannot carry the text past
    // its place.
    const struct {
        uint32_t ms;
        float share;
    } cases[] = {{0, 0.0f}, {375, 0.5f}, {750, 1.0f}, {2000, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(PanelFlyInShare(c.ms), c.share, 1e-5f) << "the share of the way after " << c.ms << " ms";
    }
    // An even movement would have covered 100 / 750 = 0.13 by now, so a share below 0.1 shows the
    // slow start.
    EXPECT_LT(PanelFlyInShare(100), 0.1f) << "the text starts slowly";
}


TEST_F(FepListPanelTest, Resting1SecondOnAFepChecksItsPreviewHalfASecondLaterStartsItAndMovingAwayForgetsIt) {
    MakeEntries({{u"Song", true, 100}, {u"Other", false, 100}});
    Build();
    const PanelItem& other = Panel().rows[1];
    PanelReference reference;
    reference.panelSerial = Panel().serial;
    reference.rowId = other.id;
    // Clears any press left over from earlier input before the hover is timed.
    ReleasePanelPress();
    // The clock counts hundredths of a second here: 1000 to 1100 is one second. The 10.0 is the
    // item's length in seconds.
    PanelHoverPreviewCandidate(reference, kFepRowType, 10.0f, 1000);
    // One tick short of the full second, which pins down the exact moment of the check.
    PanelHoverPreviewStep(1099);
    EXPECT_FALSE(PanelHoverPreview.possible) << "nothing is checked before a second has passed";
    PanelHoverPreviewStep(1100);
    EXPECT_TRUE(PanelHoverPreview.possible) << "after a second the preview of the Fep is checked";
    EXPECT_FALSE(PanelHoverPreview.started);
    EXPECT_EQ(FepListEntries[1].track, -1) << "the check loads nothing";
    // The start is due at 1000 + 100 + 50 = 1150.
    PanelHoverPreviewStep(1150);
    EXPECT_TRUE(PanelHoverPreview.started) << "half a second after the check the preview is started";

    PanelHoverPreviewCandidate(reference, kFepRowType, 40.0f, 2000);
    EXPECT_TRUE(PanelHoverPreview.started) << "resting on the same row starts nothing anew";
    // An empty reference means that the pointer is over no row, and a panelSerial of 0 marks the
    // candidate as gone.
    PanelHoverPreviewCandidate(PanelReference{}, 0, 0.0f, 2000);
    EXPECT_EQ(PanelHoverPreview.candidate.panelSerial, 0u) << "moving off the rows forgets the candidate";
    reference.rowId = Panel().rows[0].id;
    PanelHoverPreviewCandidate(reference, kFepRowType, 40.0f, 3000);
    // For an item of 40 s the wait after the check is 100 ticks and not 50, so it plays at 3000 +
    // 100 + 100 = 3200.
    EXPECT_EQ(PanelHoverPreview.playTime, 3000u + 100u + 100u) << "an item longer than 30 s waits a second more to play";
    ReleasePanelPress();
}


TEST_F(FepListPanelTest, AClickOnAFepActsAtTheReleaseButTheReleaseJustAfterADragClicksNothing) {
    MakeEntries({{u"Song", true, 100}, {u"Other", false, 100}});
    Build();
    LayOutOnScreen();
    // Entry 1 is the name. Its rectangle exists because LayOutOnScreen has laid the rows out.
    const Rect32 name = Panel().rows[1].entries[1].rect;
    const int32_t x = (name.left + name.right) / 2;
    const int32_t y = (name.top + name.bottom) / 2;

    // The pointer is moved there first, so that the row is hovered when the button goes down.
    PanelsOnMouseMove(x, y);
    ASSERT_TRUE(PanelsOnMouseButton(x, y, false, false, false)) << "the Feps panel should take the press";
    EXPECT_TRUE(MarkedNames().empty()) << "the press alone marks nothing";
    // The release comes with the position 0, 0 and still marks the pressed Fep, so a click's
    // target does not depend on where the release is reported.
    EXPECT_TRUE(PanelsOnMouseButton(0, 0, false, false, true));
    EXPECT_EQ(MarkedNames(), std::vector<std::u16string>{u"Other"}) << "the release of a click marks the Fep";

    PanelsOnMouseMove(x, y);
    ASSERT_TRUE(PanelsOnMouseButton(x, y, false, false, false));
    // Moves the pointer 30 down, so that the press becomes a drag before it is ended.
    PanelDragTrack(x, y + 30);
    EndPanelDrag(true);
    DragAction = kDragPanel;  // the editor still reports the drag when the release comes
    PanelsOnMouseMove(x, y);
    EXPECT_TRUE(PanelsOnMouseButton(0, 0, false, false, true)) << "the release after a drag is the panels'";
    // Other is the only marked Fep, so a click that slipped through would unmark it and leave the
    // list empty.
    EXPECT_EQ(MarkedNames(), std::vector<std::u16string>{u"Other"}) << "a release just after a drag must not click";
}


TEST_F(FepListPanelTest, ThePointerLeavingTheViewClearsTheRowHoverAndForgetsThePreviewCandidate) {
    MakeEntries({{u"Song", true, 100}, {u"Other", false, 100}});
    Build();
    LayOutOnScreen();
    const Rect32 name = Panel().rows[1].entries[1].rect;
    // No button may count as pressed here, so that the move below is a plain hover.
    ReleasePanelPress();
    // One move sets the hover flags of the row, the entry and the panel as well as the preview
    // candidate. These are the four things the exit has to clear.
    ASSERT_TRUE(PanelsOnMouseMove((name.left + name.right) / 2, (name.top + name.bottom) / 2));
    ASSERT_NE(Panel().rows[1].flags & kRowPointerOver, 0) << "the row under the pointer is hovered";
    ASSERT_NE(PanelHoverPreview.candidate.panelSerial, 0u) << "the hovered Fep is the preview candidate";

    // No further move arrives once the pointer is outside, so the exit itself must clear the
    // hover. A candidate left behind could start a preview with the pointer gone.
    EditorOnMouseExited();
    EXPECT_EQ(Panel().rows[1].flags & kRowPointerOver, 0) << "the row stays hovered after the pointer left";
    EXPECT_EQ(Panel().rows[1].entries[1].flags & kEntryHovered, 0) << "the entry stays hovered";
    EXPECT_EQ(Panel().flags & kPanelPointerOverContent, 0) << "the panel still counts the pointer as over it";
    EXPECT_EQ(PanelHoverPreview.candidate.panelSerial, 0u) << "the preview candidate outlived the exit";
}

}  // namespace
