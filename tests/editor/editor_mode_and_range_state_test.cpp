// The editor state routines: the playback and scale mode setters with and without a main view (at
// once before the view exists, as an animated transition after), the suppress bit, the pointer state
// reset, the edit backup of a note body and the two pointer tests against the selection's time range,
// which an empty range (end equal to start) makes false.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "document/document_changes.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/timing/playback_mode.h"
#include "document/tracks/track_table.h"
#include "editor/editor_state_routines.h"
#include "gui/toolkit/main_view_presence.h"
#include "editor/pointer_transient_state.h"
#include "platform/app_folder_tree.h"
#include "platform/folders.h"

namespace {

// Counts the main view's redraw requests while it lives.
struct HeardRedraws {
    int count = 0;
    DocumentChangeListenerId id =
        ListenToDocumentChanges(DocumentChange::MainViewRedraw, [this](const DocumentChangeRecord&) { ++count; });
    ~HeardRedraws() { StopListeningToDocumentChanges(id); }
};

class EditorModeState : public ::testing::Test {
protected:
    void SetUp() override {
        savedPlayback = PlaybackModeSetting;
        savedScale = ScaleModeSetting;
        MainViewExists = false;
    }
    void TearDown() override {
        MainViewExists = false;
        PlaybackModeSetting = savedPlayback;
        PlaybackModeTarget = savedPlayback;
        ScaleModeSetting = savedScale;
        ScaleModeTarget = savedScale;
    }
    uint32_t savedPlayback = 0;
    uint32_t savedScale = 0;
};

TEST_F(EditorModeState, PlaybackModeIsTakenAtOnceWithoutAMainView) {
    PlaybackModeSetting = kPlaybackModeAudio;
    HeardRedraws redraws;
    SetViewStateWord(kPlaybackModeSilent, 0);
    EXPECT_EQ(PlaybackModeSetting, kPlaybackModeSilent) << "without a main view the mode should change at once";
    EXPECT_EQ(PlaybackModeTarget, kPlaybackModeSilent) << "the target should be the new mode";
    EXPECT_EQ(redraws.count, 1) << "a mode change should ask for a redraw";
}

TEST_F(EditorModeState, PlaybackModeChangeIsAnimatedWithAMainView) {
    MainViewExists = true;
    PlaybackModeSetting = kPlaybackModeAudio;
    TemporaryCursorShown = true;
    SetViewStateWord(kPlaybackModeSilent, 0);
    EXPECT_EQ(PlaybackModeSetting, kPlaybackModeAudio | kPlaybackModeSilent)
        << "with a main view the word should hold both modes while the change is shown";
    EXPECT_EQ(PlaybackModeTarget, kPlaybackModeSilent) << "the transition should head for the new mode";
    EXPECT_FALSE(TemporaryCursorShown) << "a mode change should clear the temporary cursor";

    PlaybackModeSetting = kPlaybackModeSilent;
    HeardRedraws redraws;
    SetViewStateWord(kPlaybackModeSilent, 0);
    EXPECT_EQ(PlaybackModeSetting, kPlaybackModeSilent) << "setting the mode it has should change nothing";
    EXPECT_EQ(redraws.count, 1) << "setting the same mode should still redraw";

    SetViewStateWord(kPlaybackModeAudio, 1);
    EXPECT_EQ(PlaybackModeSetting, kPlaybackModeSilent) << "the suppress bit should leave the mode alone";
}

TEST_F(EditorModeState, ScaleModeGoesTo32AtOnceOrThroughATransition) {
    struct Row {
        const char* name;
        bool mainView;
        uint32_t before;
        uint32_t suppress;
        uint32_t after;
    };
    const Row rows[] = {
        {"no main view", false, 4, 0, kScaleModeDefault},
        {"main view, other mode", true, 4, 0, 4 | kScaleModeDefault},
        {"main view, already 32", true, kScaleModeDefault, 0, kScaleModeDefault},
        {"suppressed", true, 4, 1, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MainViewExists = row.mainView;
        ScaleModeSetting = row.before;
        ResetScaleMode(7, row.suppress);
        EXPECT_EQ(ScaleModeSetting, row.after) << "the scale mode word is not as expected";
        if (row.suppress == 0) {
            EXPECT_EQ(ScaleModeTarget, kScaleModeDefault) << "the scale mode should head for 32";
        }
    }
}

TEST_F(EditorModeState, TransientResetKeepsTheCurrentNoteWhenAsked) {
    CurrentNoteIndex = 5;
    PointerState.pressValue = 9;
    PointerState.hoverFlags[3] = true;
    PointerState.pendingAnchors[1] = 4;
    ResetEditorTransientState(true);
    EXPECT_EQ(CurrentNoteIndex, 5) << "keeping the current note should keep its index";
    EXPECT_EQ(PointerState.pressValue, 9u) << "keeping the current note should keep the press state";
    EXPECT_FALSE(PointerState.hoverFlags[3]) << "the hover state should always be cleared";
    EXPECT_EQ(PointerState.pendingAnchors[1], -1) << "pending anchors should always be dropped";
    ResetEditorTransientState(false);
    EXPECT_EQ(CurrentNoteIndex, -1) << "a full reset should drop the current note";
    EXPECT_EQ(PointerState.pressValue, 0u) << "a full reset should clear the press state";
}

class SelectionRangeTests : public ::testing::Test {
protected:
    void SetUp() override {
        InitFolderGlobals();
        CreateAppFolders(0);
        NoteSetsInit();
        DLRemoveAllTracks(1, 0);
        track = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                           kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
        ASSERT_GE(track, 0) << "a test track could not be added";
        DLCurrentTrack = track;
        ASSERT_EQ(DLAddNotes(static_cast<uint32_t>(track), 0, 1), 1u) << "a test note could not be added";
        DLNoteList& list = DLTracks[track].noteLists[0];
        DLNote& note = list.notes[list.count++];
        DLNoteInit(&note, 1);
        note.start = note.placementStart = 1.0f;
        note.end = note.placementEnd = 2.0f;
        note.groupId = 3;
        auto* node = new NoteGroupNode{};
        node->id = 3;
        node->memberCount = 1;
        node->members = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t)));
        node->members[0] = 0;
        node->flags = kGroupSelected;
        DLTracks[track].groupHead = node;
        NoteSelectionSet->count = 0;
        NoteSelectionSet->indexes[NoteSelectionSet->count++] = 0;
    }
    void TearDown() override {
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
    }
    int32_t track = -1;
};

TEST_F(SelectionRangeTests, RangeEndingWhereItStartsHoldsNothing) {
    struct Row {
        const char* name;
        float start;
        float end;
        float time;
        bool inside;
    };
    const Row rows[] = {
        {"inside a range", 1.0f, 2.0f, 1.5f, true},
        {"at the range's end", 1.0f, 2.0f, 2.0f, true},
        {"after the range", 1.0f, 2.0f, 2.5f, false},
        {"empty range at its point", 1.5f, 1.5f, 1.5f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NoteSelectionSet->start = row.start;
        NoteSelectionSet->end = row.end;
        EXPECT_EQ(SelectedNoteInSelectionRange(0, row.time), row.inside)
            << "the selected note's range test is wrong";
        EXPECT_EQ(GroupInSelectionRange(3, row.time), row.inside) << "the selected group's range test is wrong";
    }
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 2.0f;
    EXPECT_FALSE(GroupInSelectionRange(0, 1.5f)) << "group id 0 names no group and should never be in range";
}

TEST_F(SelectionRangeTests, BackupCountsFramesOfTheTrack) {
    DLTracks[track].timeStep = 0.25;
    DLNote& note = DLTracks[track].noteLists[0].notes[0];
    auto* body = new DLNoteData{};
    body->endFrame = 4;
    body->originId = 0xFFFFFFFF;
    body->id = 77;
    uint8_t counts[kMaxHarmonics] = {1};
    ASSERT_EQ(NoteDataAllocate(body, kFramesOfBody, 1, counts), 1) << "a test body could not be made";
    body->harmonicCount = 1;
    note.part.body = body;
    EXPECT_EQ(BackupNoteData(&note), 1) << "a backup should report success";
    ASSERT_NE(EditBackupNoteData, nullptr) << "the backup should hold a copy";
    EXPECT_EQ(EditBackupNoteData->id, 77u) << "the backup should keep the body's id";
    EXPECT_EQ(EditBackupNoteData->firstFrame, 4) << "the backup's first frame should count track frames";
    EXPECT_EQ(EditBackupNoteData->endFrame, 8) << "the backup's end frame should count track frames";
}

}  // namespace
