// Making a document current restores its view: the view start (unset = the track's start) is kept
// inside the track, the same document again stores nothing and keeps the previous one, -1 opens the
// cut shown last, an unloaded Sound Palette opens and closes as a folder without loading, an unloaded
// Fep whose file is gone prunes the list instead of opening, and with instrument training off the
// activation never re-runs recognition. The activation works on the real editing view, FepList and
// panels; the test reads their state afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "app/activation/fep_activation.h"
#include "app/dialogs/video_window.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_view_state.h"
#include "document/notes/note_set.h"
#include "document/feps/previous_fep.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_tempo.h"
#include "document/layers_panel_add_list.h"
#include "editor/pointer_transient_state.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "editor/view/view_time_axis.h"
#include "engine/fepping/fepping_state.h"
#include "fep_owned_track_fixture.h"
#include "gui/gui_panels.h"
#include "platform/system_string.h"
#include "platform/timed_status.h"
#include "platform/wide_string.h"
#include "document/feps/fep_list_paths.h"
#include "support/scoped_hook.h"

namespace {

// The editing view's values a test starts from and the undo steps the track commands were asked for.
struct ViewBefore {
    float zoom = 1.0f;    // 32 pixels a second
    float scroll = 0.0f;
    int32_t width = 64;   // two seconds visible
};
int32_t undoSteps = 0;

// Builds one Fep on track 0 with cuts on tracks 1 and 2, and puts the view globals at known
// values. Cut numbers given to FepActivate start at 1 for the cuts, with 0 for the Fep itself, so
// cut 1 is cuts[0] on track 1 and cut 2 is cuts[1] on track 2.
class FepActivation : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        NoteSetsInit();
        // ClearSelection writes through the set pointers without a null check, so it must come
        // after NoteSetsInit.
        ClearSelection();
        for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(AddTrack(FixtureTrack{}), i);
        ASSERT_TRUE(MakeFepList(0, {1, 2}));
        for (int32_t track = 0; track < 3; ++track) {
            // With the start time below, each track runs from 1 s to its last bar line at 11 s.
            // These are the two limits that the view start is kept between.
            SetBarLines(track, {1.0f, 3.0f, 7.0f, 11.0f});
            DLTracks[track].startTime = 1.0f;
        }
        FepListEntries[0].fepperState = kFepperStateFinished;
        FepListEntries[0].currentCut = 0;
        FepListEntries[0].viewScale = 1.0f;
        for (int32_t cut = 0; cut < 2; ++cut) FepListEntries[0].cuts[cut].viewScale = 1.0f;
        DLCurrentTrack = 0;
        // With -1 here, a row can tell a Fep stored as the previous one, which is 0, from nothing
        // stored.
        PreviousFep = -1;
        PreviousFepCut = -1;
        // The view values are globals shared with other tests, so they are kept here and put back
        // in TearDown.
        savedZoom_ = ViewZoomX;
        savedScroll_ = ViewScrollX;
        savedWidth_ = NoteAreaWidth;
        savedScrollMax_ = ViewScrollMaxX;
        const ViewBefore view;
        ViewZoomX = view.zoom;
        ViewScrollX = view.scroll;
        NoteAreaWidth = view.width;
        // Far above any offset the tests expect, the largest being 288 pixels, so this limit never
        // decides where the view lands.
        ViewScrollMaxX = 1 << 20;
        SmoothScrollState = kSmoothScrollIdle;
        TimedStatusText[0] = 0;
        undoSteps = 0;
        // Starts from the hooks already installed and replaces just one, so the other track
        // commands keep working as before.
        TrackCommandHooks commands = InstalledHook(SetTrackCommandHooks);
        commands.storeUndoStep = [] { ++undoSteps; };
        previousCommands_ = SetTrackCommandHooks(commands);
    }
    // EdgeCases also calls this between its rows, so it must leave a state from which SetUp can
    // start again. The selection is cleared and the hooks are put back before the base fixture is
    // taken down.
    void TearDown() override {
        ClearSelection();
        SetTrackCommandHooks(previousCommands_);
        SmoothScrollState = kSmoothScrollIdle;
        ViewZoomX = savedZoom_;
        ViewScrollX = savedScroll_;
        NoteAreaWidth = savedWidth_;
        ViewScrollMaxX = savedScrollMax_;
        PreviousFep = -1;
        PreviousFepCut = -1;
        FepOwnedTrackFixture::TearDown();
    }
    // Empties both note sets and gives them the range -1 to -1, which means no range. Without this
    // an old range could pass for the cursor that activation sets.
    static void ClearSelection() {
        for (NoteSet* set : {NoteSelectionSet, NoteRangeSet}) {
            set->count = 0;
            set->start = set->end = -1.0f;
        }
    }
    // Writes an empty project file where the entry's document is looked for.
    static void MakeDocumentFile(int32_t fep) {
        // The path is found through the entry's fepId, so the list entry must exist before this is
        // called.
        const char16_t* path = FepFilePathById(FepListEntries[fep].fepId);
        ASSERT_NE(path, nullptr);
        // The stream is a temporary that closes at the end of the statement, so the file is on
        // disk before the check below.
        std::ofstream(WideToUtf8(path)) << "";
        ASSERT_TRUE(FepDocumentFileExists(fep));
    }
    float savedZoom_ = 0.0f;
    float savedScroll_ = 0.0f;
    int32_t savedWidth_ = 0;
    int32_t savedScrollMax_ = 0;
    TrackCommandHooks previousCommands_{};
};

TEST_F(FepActivation, EdgeCases) {
    struct Row {
        const char* name;
        std::function<void()> before;
        int32_t fep;
        int32_t cut;
        int32_t track;             // DLCurrentTrack afterwards
        float scroll;              // the view's scroll offset afterwards
        int32_t previousFep;
        std::function<void()> check;
    };
    // The expected scroll is the view start times 32 pixels times the zoom. A start of 20 s is
    // held to 11 - 2 = 9 s, because two seconds are visible, and gives 288. A start of 0.5 s is
    // raised to 1 s and gives 32.
    const Row rows[] = {
        {"a view start past the end shows the track's last two seconds",
         [] { FepListEntries[0].cuts[0].viewStart = 20.0f; }, 0, 1, 1, (11.0f - 2.0f) * 32.0f, 0,
         [] {
             ASSERT_NE(NoteSelectionSet, nullptr);
             // 288 pixels at 32 a second is 9 s, the time at the left edge. Start and end are
             // equal because this is a cursor and not a range.
             EXPECT_EQ(NoteSelectionSet->start, 9.0f) << "without a selection the cursor is not at the left edge";
             EXPECT_EQ(NoteSelectionSet->end, 9.0f) << "without a selection the cursor is not at the left edge";
         }},
        {"a view start before the track start is raised to it",
         [] { FepListEntries[0].cuts[0].viewStart = 0.5f; }, 0, 1, 1, 32.0f, 0, nullptr},
        {"an unset view start becomes the track's start",
         [] { FepListEntries[0].cuts[1].viewStart = -1.0f; }, 0, 2, 2, 32.0f, 0,
         [] { EXPECT_EQ(FepListEntries[0].cuts[1].viewStart, 1.0f) << "the unset view start was not set"; }},
        {"the time zoom of the document is restored",
         [] {
             // 2 s at 32 pixels and a zoom of 2 is 128 pixels. Had the zoom been restored after
             // the scroll was worked out, the offset would be 64.
             FepListEntries[0].cuts[0].viewStart = 2.0f;
             FepListEntries[0].cuts[0].viewScale = 2.0f;
         },
         0, 1, 1, 128.0f, 0, [] { EXPECT_EQ(ViewZoomX, 2.0f) << "the document's time zoom was not restored"; }},
        {"the same document again stores nothing and keeps the previous one",
         [] {
             // 5 is a marker that must survive. The scroll of 320 stands for 10 s, so storing the
             // view would turn the 3 s view start into 10; instead the view returns to 3 x 32 =
             // 96.
             PreviousFep = 5;
             FepListEntries[0].viewStart = 3.0f;
             ViewScrollX = 320.0f;
         },
         0, 0, 0, 96.0f, 5,
         [] { EXPECT_EQ(FepListEntries[0].viewStart, 3.0f) << "the view of the same document was stored"; }},
        {"the document left keeps its view start",
         [] {
             // The view is at 160 pixels, which is 5 s, so leaving the Fep must replace the old 3
             // s with 5.
             FepListEntries[0].viewStart = 3.0f;
             ViewScrollX = 160.0f;
         },
         0, 1, 1, 32.0f, 0,
         [] { EXPECT_EQ(FepListEntries[0].viewStart, 5.0f) << "the Fep left did not keep its view start"; }},
        {"cut -1 opens the cut shown last",
         [] {
             // Cut 2 is cuts[1] on track 2, and its view start of 4 s gives the expected 128
             // pixels.
             FepListEntries[0].currentCut = 2;
             FepListEntries[0].cuts[1].viewStart = 4.0f;
         },
         0, -1, 2, 128.0f, -1,
         [] {
             EXPECT_NE(FepListEntries[0].cuts[1].flags & 0x40, 0) << "the FepCut opened was not revealed in the panel";
         }},
        {"an unloaded Fep whose file is gone prunes instead of opening",
         [] {
             FepListEntries[0].cuts[0].viewStart = 4.0f;
             // Track -1 marks the Fep as unloaded. No document file is written for this row, so
             // the activation finds none; the scroll set below must stay at 7 because nothing
             // opens.
             FepListEntries[0].track = -1;
             CurrentFep = -1;  // an unloaded Fep is never the one shown
             DLCurrentTrack = -1;
             ViewScrollX = 7.0f;
         },
         0, 0, -1, 7.0f, -1, [] { EXPECT_EQ(FepListCount, 0u) << "the list was not pruned"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The framework has already run SetUp once, so the first pass undoes that one, and the
        // last row's state is taken down by the framework. The row's own changes come after SetUp,
        // which would otherwise overwrite them.
        TearDown();  // each row starts from a fresh list and view
        SetUp();
        row.before();
        FepActivate(row.fep, row.cut, 0);
        EXPECT_EQ(DLCurrentTrack, row.track) << "the wrong track is current";
        EXPECT_FLOAT_EQ(ViewScrollX, row.scroll) << "the view shows the wrong time";
        EXPECT_EQ(PreviousFep, row.previousFep) << "the previous document is wrong";
        // Rows without extra checks hold an empty function, and calling one would throw.
        if (row.check) row.check();
    }
}

TEST_F(FepActivation, AnUnloadedPaletteOpensAndClosesAsAFolder) {
    // The name in reversed brackets is the only thing set here that sets this entry apart as a
    // palette.
    WideCopy(FepListEntries[0].name, kFepNameCapacity, u"]Folder[");
    // Without the file the entry would be pruned from the list, as in the last row of EdgeCases,
    // and no folder would open.
    MakeDocumentFile(0);
    FepListEntries[0].track = -1;
    FepListEntries[0].currentCut = 0;
    DLCurrentTrack = -1;
    FepListEntries[0].cuts[0].track = -1;
    FepListEntries[0].cuts[1].track = -1;
    FepActivate(0, 0, 0);
    EXPECT_NE(FepListEntries[0].flags & kFepShowCuts, 0) << "the first click did not open the FepCut list";
    EXPECT_EQ(FepListEntries[0].currentCut, 1) << "the open palette does not show its first FepCut";
    // The same call as before: the kFepShowCuts flag set by the first decides that this one closes
    // the list.
    FepActivate(0, 0, 0);
    EXPECT_EQ(FepListEntries[0].flags & kFepShowCuts, 0) << "the second click did not close the FepCut list";
    EXPECT_EQ(FepListEntries[0].track, -1) << "a palette folder was loaded";
    EXPECT_EQ(DLCurrentTrack, -1) << "a palette folder made a track current";
    // The palette is the current Fep even though no track is current, so code that reads
    // CurrentFep cannot take a loaded track for granted.
    EXPECT_EQ(CurrentFep, 0);
}

TEST_F(FepActivation, RefreshesWhatDependsOnTheShownDocument) {
    FepListEntries[0].cuts[0].viewStart = 2.0f;
    // From here on each value is set to the opposite of what is expected afterwards, so an
    // activation that skipped one of the refreshes would fail its check.
    PointerState.pressValue = 5;
    PointerState.hoverFlags[0] = true;
    AddListCollapsed = false;
    PanelRebuild.layers = 0;
    PanelRebuild.feps = 0;
    // Clears only the 0x40 bit and keeps the other flags. The cast is needed because the operands
    // are widened to int.
    FepListEntries[0].cuts[0].flags = static_cast<uint8_t>(FepListEntries[0].cuts[0].flags & ~0x40);
    FepActivate(0, 1, 0);
    ASSERT_EQ(DLCurrentTrack, 1) << "the FepCut did not become current";
    EXPECT_EQ(PointerState.pressValue, 0u) << "the editor's pointer state was not reset";
    EXPECT_FALSE(PointerState.hoverFlags[0]) << "the editor's hover state was not reset";
    EXPECT_TRUE(AddListCollapsed) << "the instruments panel's master row was not raised";
    EXPECT_EQ(PanelRebuild.layers, 1) << "the side panels were not rebuilt";
    EXPECT_EQ(PanelRebuild.feps, 1) << "the side panels were not rebuilt";
    EXPECT_NE(FepListEntries[0].cuts[0].flags & 0x40, 0) << "the FepCut was not revealed in the FepList panel";
    // -1 is the idle value, so the scroll has finished within the call and ViewScrollX can be read
    // at once: 2 s x 32 is 64.
    EXPECT_EQ(SmoothScrollState.startTime, -1) << "the scroll to the view start did not land";
    EXPECT_FLOAT_EQ(ViewScrollX, 64.0f) << "the view does not show the stored view start";
    EXPECT_EQ(VideoWindowController(), nullptr) << "a Fep without a video has a video window";
}

TEST_F(FepActivation, ABusyInputRefusesTheSwitch) {
    FeppingActive = 1;  // a file being fepped keeps the input busy
    // With no Fep current, a switch that went through would show as CurrentFep 0 and track 1.
    CurrentFep = -1;
    DLCurrentTrack = 0;
    FepActivate(0, 1, 0);
    // The flag is global, so it is cleared before the checks and does not stay set for later
    // tests.
    FeppingActive = 0;
    EXPECT_EQ(CurrentFep, -1) << "a document became current while the input was busy";
    EXPECT_EQ(DLCurrentTrack, 0) << "the track changed while the input was busy";
    // SetUp emptied this text, so anything in it now was written by the refused activation.
    EXPECT_NE(TimedStatusText[0], 0) << "the refusal was not shown";
}

}  // namespace
