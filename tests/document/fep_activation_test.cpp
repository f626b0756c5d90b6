// Making a document current restores its view: the view start (unset = the track's start) is kept
// inside the track, the same document again stores nothing and keeps the previous one, -1 opens the
// cut shown last, an unloaded Sound Palette opens and closes as a folder without loading, an unloaded
// Fep whose file is gone prunes the list instead of opening, and with instrument training off the
// activation never re-runs recognition.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/fep_loading.h"
#include "document/fep_view_hooks.h"
#include "document/fep_view_state.h"
#include "document/note_set.h"
#include "document/previous_fep.h"
#include "document/track_command_hooks.h"
#include "document/track_tempo.h"
#include "fep_owned_track_fixture.h"
#include "support/scoped_hook.h"

namespace {

// A stand-in editing view and FepList services; the test reads what activation gave them.
struct StandIn {
    float zoom = 1.0f;       // 32 pixels a second
    float scroll = 0.0f;
    float width = 64.0f;     // two seconds visible
    bool fileExists = true;
    bool palette = false;
    int32_t prunes = 0;
    int32_t loads = 0;
    int32_t loadTrack = -1;       // the track a load gives the entry; -1 loads nothing
    int32_t version = 0x7fffffff; // the version of the file a load reads
    std::string status;
    int32_t undoSteps = 0;
    float range[2] = {-1.0f, -1.0f};  // the stored selected time range
    float loop[2] = {-1.0f, -1.0f};   // the video loop asked for: start, duration
};
StandIn view;

class FepActivation : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        NoteSetsInit();
        ClearSelection();
        for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(AddTrack(FixtureTrack{}), i);
        ASSERT_TRUE(MakeFepList(0, {1, 2}));
        for (int32_t track = 0; track < 3; ++track) {
            SetBarLines(track, {1.0f, 3.0f, 7.0f, 11.0f});
            DLTracks[track].startTime = 1.0f;
        }
        FepListEntries[0].fepperState = kFepperStateFinished;
        FepListEntries[0].currentCut = 0;
        FepListEntries[0].viewScale = 1.0f;
        for (int32_t cut = 0; cut < 2; ++cut) FepListEntries[0].cuts[cut].viewScale = 1.0f;
        DLCurrentTrack = 0;
        PreviousFep = -1;
        PreviousFepCut = -1;
        view = StandIn{};
        FepViewHooks hooks{};
        hooks.timeZoom = [] { return view.zoom; };
        hooks.scrollOffset = [] { return view.scroll; };
        hooks.setTimeZoom = [](float zoom) { view.zoom = zoom; };
        hooks.setScrollOffset = [](float pixels) { view.scroll = pixels; };
        hooks.visibleWidth = [] { return view.width; };
        hooks.documentFileExists = [](int32_t) { return view.fileExists; };
        hooks.pruneMissingFeps = [] { ++view.prunes; };
        hooks.isPalette = [](int32_t) { return view.palette; };
        hooks.ensureLoaded = [](int32_t fep) {
            ++view.loads;
            if (view.loadTrack >= 0 && FepListEntries[fep].track < 0) FepListEntries[fep].track = view.loadTrack;
            return true;
        };
        hooks.loadedFormatVersion = [] { return view.version; };
        hooks.storedTimeRange = [](float* start, float* end) {
            *start = view.range[0];
            *end = view.range[1];
        };
        hooks.loopVideo = [](float start, float duration) {
            view.loop[0] = start;
            view.loop[1] = duration;
        };
        hooks.showTimedStatus = [](const char* text) { view.status = text; };
        previous_ = SetFepViewHooks(hooks);
        TrackCommandHooks commands = InstalledHook(SetTrackCommandHooks);
        commands.storeUndoStep = [] { ++view.undoSteps; };
        previousCommands_ = SetTrackCommandHooks(commands);
    }
    void TearDown() override {
        ClearSelection();
        SetTrackCommandHooks(previousCommands_);
        SetFepViewHooks(previous_);
        PreviousFep = -1;
        PreviousFepCut = -1;
        FepOwnedTrackFixture::TearDown();
    }
    static void ClearSelection() {
        for (NoteSet* set : {NoteSelectionSet, NoteRangeSet}) {
            set->count = 0;
            set->start = set->end = -1.0f;
        }
    }
    FepViewHooks previous_{};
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
    const Row rows[] = {
        {"a view start past the end shows the track's last two seconds",
         [] { FepListEntries[0].cuts[0].viewStart = 20.0f; }, 0, 1, 1, (11.0f - 2.0f) * 32.0f, 0,
         [] {
             ASSERT_NE(NoteSelectionSet, nullptr);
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
             FepListEntries[0].cuts[0].viewStart = 2.0f;
             FepListEntries[0].cuts[0].viewScale = 2.0f;
         },
         0, 1, 1, 128.0f, 0, [] { EXPECT_EQ(view.zoom, 2.0f) << "the document's time zoom was not restored"; }},
        {"the same document again stores nothing and keeps the previous one",
         [] {
             PreviousFep = 5;
             FepListEntries[0].viewStart = 3.0f;
             view.scroll = 320.0f;
         },
         0, 0, 0, 96.0f, 5,
         [] { EXPECT_EQ(FepListEntries[0].viewStart, 3.0f) << "the view of the same document was stored"; }},
        {"the document left keeps its view start",
         [] {
             FepListEntries[0].viewStart = 3.0f;
             view.scroll = 160.0f;
         },
         0, 1, 1, 32.0f, 0,
         [] { EXPECT_EQ(FepListEntries[0].viewStart, 5.0f) << "the Fep left did not keep its view start"; }},
        {"cut -1 opens the cut shown last",
         [] {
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
             FepListEntries[0].track = -1;
             view.fileExists = false;
             view.scroll = 7.0f;
         },
         0, 0, 0, 7.0f, -1, [] { EXPECT_EQ(view.prunes, 1) << "the list was not pruned"; }},
        {"a Fep with a video loops it over the stored range",
         [] {
             std::u16string(u"clip.mp4").copy(FepListEntries[0].sourceCopyName, 8);
             FepListEntries[0].viewStart = 2.0f;
             view.range[0] = 4.0f;
             view.range[1] = 6.0f;
         },
         0, 0, 0, 64.0f, -1,
         [] {
             EXPECT_EQ(view.loop[0], 4.0f) << "the video does not loop from the range's start";
             EXPECT_EQ(view.loop[1], 2.0f) << "the video does not loop over the range";
         }},
        {"a Fep without a video loops nothing",
         [] {
             view.range[0] = 4.0f;
             view.range[1] = 6.0f;
         },
         0, 0, 0, 32.0f, -1, [] { EXPECT_EQ(view.loop[1], -1.0f) << "a Fep without a video looped one"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();  // each row starts from a fresh list and view
        SetUp();
        row.before();
        FepActivate(row.fep, row.cut, 0);
        EXPECT_EQ(DLCurrentTrack, row.track) << "the wrong track is current";
        EXPECT_FLOAT_EQ(view.scroll, row.scroll) << "the view shows the wrong time";
        EXPECT_EQ(PreviousFep, row.previousFep) << "the previous document is wrong";
        if (row.check) row.check();
    }
}

TEST_F(FepActivation, AnOlderSeparatedFepHasItsBarLinesRecalculated) {
    struct Row {
        const char* name;
        int32_t version;
        const char16_t* sourcePath;
        const char16_t* uneditedPath;
        bool recalculated;
    };
    const Row rows[] = {
        {"a version-117 separation", 117, u"song.wav", u"", true},
        {"a version-117 Fep with only an unedited copy", 117, u"", u"song.fep.unedited", true},
        {"a version-117 Fep without separation paths", 117, u"", u"", false},
        {"a version-118 separation", 118, u"song.wav", u"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        FepListEntries[0].track = -1;
        FepListEntries[0].tempo = -1.0f;
        std::u16string(row.sourcePath).copy(FepListEntries[0].sourcePath, 64);
        std::u16string(row.uneditedPath).copy(FepListEntries[0].uneditedPath, 64);
        DLCurrentTrack = 2;
        view.loadTrack = 0;
        view.version = row.version;
        FepActivate(0, 0, 0);
        EXPECT_EQ(DLCurrentTrack, 0) << "the loaded Fep's track is not current";
        EXPECT_EQ(view.undoSteps, row.recalculated ? 1 : 0) << "the undo steps before the recalculation are wrong";
        EXPECT_EQ(!view.status.empty(), row.recalculated) << "the recalculation notice is wrong";
        EXPECT_EQ(FepListEntries[0].tempo, DLTrackTempo(0)) << "a Fep without a stored tempo did not take its track's";
        EXPECT_EQ(FepListEntries[0].tempo, FepListEntries[0].tempoCopy) << "the two tempo copies differ";
    }
}

TEST_F(FepActivation, AnUnloadedPaletteOpensAndClosesAsAFolder) {
    view.palette = true;
    FepListEntries[0].track = -1;
    FepListEntries[0].currentCut = 0;
    DLCurrentTrack = -1;
    FepListEntries[0].cuts[0].track = -1;
    FepListEntries[0].cuts[1].track = -1;
    FepActivate(0, 0, 0);
    EXPECT_NE(FepListEntries[0].flags & kFepShowCuts, 0) << "the first click did not open the FepCut list";
    EXPECT_EQ(FepListEntries[0].currentCut, 1) << "the open palette does not show its first FepCut";
    FepActivate(0, 0, 0);
    EXPECT_EQ(FepListEntries[0].flags & kFepShowCuts, 0) << "the second click did not close the FepCut list";
    EXPECT_EQ(FepListEntries[0].track, -1) << "a palette folder was loaded";
    EXPECT_EQ(DLCurrentTrack, -1) << "a palette folder made a track current";
    EXPECT_EQ(CurrentFep, 0);
}

}  // namespace

namespace {

std::vector<std::string> gCalls;

// The fixture's services plus recorders of every refresh an activation makes.
void RecordRefreshes() {
    FepViewHooks hooks = SetFepViewHooks(FepViewHooks{});
    hooks.seekVideo = [](float seconds) { gCalls.push_back("seek video " + std::to_string(seconds)); };
    hooks.closeVideo = [] { gCalls.push_back("close video"); };
    hooks.openVideo = [](uint32_t, const char16_t*) { gCalls.push_back("open video"); };
    hooks.smoothScrollStep = [] { gCalls.push_back("scroll step"); };
    hooks.smoothScrollStop = [] { gCalls.push_back("scroll stop"); };
    hooks.resetTransientState = [] { gCalls.push_back("reset editor"); };
    hooks.cancelPaletteDrag = [] { gCalls.push_back("cancel palette drag"); };
    hooks.setInstrumentsMasterFlag = [] { gCalls.push_back("master flag"); };
    hooks.reloadBackground = [] { gCalls.push_back("background"); };
    hooks.clearUndoChangedFlag = [](int32_t track) { gCalls.push_back("undo flag " + std::to_string(track)); };
    hooks.setTrackFrequencyRange = [](int32_t track) { gCalls.push_back("frequency " + std::to_string(track)); };
    hooks.syncInputDeviceLayers = [] { gCalls.push_back("input devices"); };
    hooks.rebuildSidePanels = [] { gCalls.push_back("side panels"); };
    hooks.updateLayerSolo = [] { gCalls.push_back("solo"); };
    hooks.refreshPointerStatus = [] { gCalls.push_back("pointer status"); };
    hooks.rerunInstrumentRecognition = [] { gCalls.push_back("rerun recognition"); };
    SetFepViewHooks(hooks);
    gCalls.clear();
}

TEST_F(FepActivation, RefreshesWhatDependsOnTheShownDocument) {
    RecordRefreshes();
    FepListEntries[0].cuts[0].viewStart = 2.0f;
    FepActivate(0, 1, 0);
    ASSERT_EQ(DLCurrentTrack, 1) << "the FepCut did not become current";
    // With instrument training off, recognition is not run again.
    const std::vector<std::string> expected = {
        "scroll step", "reset editor", "cancel palette drag", "master flag", "scroll stop", "background",
        "undo flag 1", "frequency 1", "scroll step", "input devices", "side panels", "solo", "pointer status",
        "close video"};
    EXPECT_EQ(gCalls, expected) << "activation did not refresh the dependent state in order";

    // With a video, the window is opened on it and sought to the selection's start instead of closed.
    gCalls.clear();
    std::u16string(u"clip.mp4").copy(FepListEntries[0].sourceCopyName, 8);
    FepActivate(0, 1, 0);
    ASSERT_GE(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[gCalls.size() - 2], "open video") << "the video window was not opened on the Fep's video";
    EXPECT_EQ(gCalls.back(), "seek video 2.000000") << "the video was not sought to the selection's start";
}

TEST_F(FepActivation, ABusyInputRefusesTheSwitch) {
    FepViewHooks hooks = SetFepViewHooks(FepViewHooks{});
    hooks.inputBusy = [] { return true; };
    SetFepViewHooks(hooks);
    CurrentFep = -1;
    DLCurrentTrack = 0;
    FepActivate(0, 1, 0);
    EXPECT_EQ(CurrentFep, -1) << "a document became current while the input was busy";
    EXPECT_EQ(DLCurrentTrack, 0) << "the track changed while the input was busy";
}

}  // namespace
