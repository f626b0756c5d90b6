// Track commands: adding a track stops one below the table's size with its message, names cut tracks
// after the counter with an undo step only when tracks exist, and is refused while input or playback
// is busy; deleting refuses an unsigned -1 and keeps the solo bytes with their tracks; re-detecting bar
// lines resets the start time and tells the script objects of the bars; a new time signature re-detects;
// the bar phase of a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/timing/bar_note_steps.h"
#include "document/timing/bar_phase.h"
#include "audio_io/capture_control.h"
#include "audio_io/capture_offset.h"
#include "document/analysis/input_activity.h"
#include "document/notes/note_visibility.h"
#include "document/timing/rhythm_command.h"
#include "document/script_index_notices.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_commands.h"
#include "document/tracks/track_lookups.h"
#include "document/tracks/track_solo.h"
#include "document/tracks/track_table.h"
#include "platform/message_text.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"
#include "support/watched_changes.h"
#include "track_fixture.h"

namespace {

// What the recording services saw.
struct SeenCalls {
    int undoSteps = 0;
    std::vector<uint32_t> undoTracks;
    std::vector<int32_t> detectModes;
    std::vector<std::u16string> progressTexts;
    int progressEnds = 0;
    bool playingMain = false;
    int previewStops = 0;
    // The bar count the detection leaves (-1: leaves the bars as they are).
    int32_t detectedBars = -1;
};
// Shared at namespace level because the hooks are lambdas without captures and can reach nothing
// local. SetUp replaces the whole object, which brings the counters back to 0 and detectedBars
// back to -1.
SeenCalls seen;

// Starts from the hooks InstalledHook returns and replaces seven of them, so a member that is not
// assigned here keeps the value it had.
TrackCommandHooks TrackRecordingHooks() {
    TrackCommandHooks hooks = InstalledHook(SetTrackCommandHooks);
    hooks.storeUndoStep = [] { ++seen.undoSteps; };
    hooks.storeTracksUndoStep = [](const uint32_t* tracks, uint32_t count) {
        // The indexes are copied because the array belongs to the caller and may be gone by the
        // time the test compares them.
        seen.undoTracks.assign(tracks, tracks + count);
    };
    hooks.playingMain = [] { return seen.playingMain; };
    hooks.stopPreview = [] { ++seen.previewStops; };
    hooks.beginProgress = [](const char16_t* text) { seen.progressTexts.emplace_back(text); };
    hooks.endProgress = [] { ++seen.progressEnds; };
    hooks.detectRhythm = [](int32_t mode, int32_t track) {
        seen.detectModes.push_back(mode);
        if (seen.detectedBars < 0) return;
        for (int32_t bar = 0; bar < seen.detectedBars; ++bar) {
            DLSetBarLine(static_cast<uint32_t>(bar), track, 2.0f * static_cast<float>(bar + 1));
        }
    };
    return hooks;
}

// The script notices of bars: (position, count) in order.
std::vector<std::pair<uint32_t, int32_t>> barNotices;

// The count keeps its sign: a negative one reports bars that went, a positive one bars that came.
void RecordBarNotice(const DocumentChangeRecord& record) {
    barNotices.emplace_back(static_cast<uint32_t>(record.value), record.count);
}

// Looks the text up by its key, so the expectations hold whatever wording is loaded.
std::u16string KeyText(const char* key) {
    char16_t text[256];
    LoadString(0, key, text, 256);
    return text;
}

// Runs the track commands against recording hooks and a recording listener, so a test can check
// which services were called as well as what became of the table.
class TrackCommands : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        // The hooks and the listener are already in place when the base SetUp runs, so whatever it
        // triggered is wiped here and the test counts from zero.
        seen = SeenCalls{};
        barNotices.clear();
        ClearShownMessages();
        NewTrackNameCounter = 1;
    }
    void TearDown() override {
        // Solo bytes, the armed layer and the capturing flag are globals. A leftover armed layer
        // would make DLNewTrack refuse in a later test.
        std::fill(std::begin(DLTrackSolo), std::end(DLTrackSolo), 0);
        InputLayerTrack = -1;
        CaptureRecordingFlags[kCapturingFlag] = 0;
        TrackTableFixture::TearDown();
    }

    // As members, the hook and the listener are installed before SetUp and taken out only after
    // TearDown, so the base class also tears down with the recording hooks in place.
    ScopedHook<TrackCommandHooks> hooks_{SetTrackCommandHooks, TrackRecordingHooks()};
    ScopedChangeListener notices_{{DocumentChange::BarIndexesShifted}, RecordBarNotice};
};

TEST_F(TrackCommands, StopsOneBelowTheTableSizeWithItsMessage) {
    while (DLNumTracks < 766) ASSERT_GE(AddTrack(FixtureTrack{}), 0) << "the fixture could not fill the table";
    // Passing DLNumTracks as the position appends. The fixture fills 766 slots directly, so the
    // command itself takes the last step to 767 and meets the limit on the next one.
    EXPECT_EQ(DLNewTrack(DLNumTracks, kNewTrackNoParent), 1) << "the 767th track was refused";
    EXPECT_EQ(DLNumTracks, 767u) << "the 767th track was not added";
    // Checked before the refused call, so the message read at the end can only come from the
    // refusal.
    EXPECT_EQ(ShownMessageCount(), 0u) << "adding the 767th track showed a message";
    EXPECT_EQ(DLNewTrack(DLNumTracks, kNewTrackNoParent), 0) << "a 768th track was added by the command";
    EXPECT_EQ(DLNumTracks, 767u) << "the refused command changed the table";
    EXPECT_EQ(LastShownMessage(), KeyText("MGS_DLMaxTracksReached")) << "the limit was not explained";
}

TEST_F(TrackCommands, NamesCutTracksAfterTheCounterWithAnUndoStepOnlyWhenTracksExist) {
    // Position 0 of an empty table is the special case: no name, no undo step, and a counter that
    // stands at 1 afterwards.
    ASSERT_EQ(DLNewTrack(0, kNewTrackNoParent), 1);
    EXPECT_EQ(std::u16string(DLTracks[0].name), u"") << "the first track of an empty table got a name";
    EXPECT_EQ(NewTrackNameCounter, 1) << "the counter was not restarted";
    EXPECT_EQ(seen.undoSteps, 0) << "an undo step was stored for an empty table";
    EXPECT_EQ(DLCurrentTrack, 0) << "the new track was not made current";
    EXPECT_EQ(DLTracks[0].audioTrack, kNoAudioTrack) << "a new track without parent kept a parent";

    // The second track takes the cut text followed by the counter's value before the call, 1, and
    // the counter then moves on to 2.
    ASSERT_EQ(DLNewTrack(1, kNewTrackKeepParent), 1);
    EXPECT_EQ(std::u16string(DLTracks[1].name), KeyText("MGS_FCfepcutinst") + u"1")
        << "the cut track was not named after the counter";
    EXPECT_EQ(NewTrackNameCounter, 2) << "the counter did not grow";
    EXPECT_EQ(seen.undoSteps, 1) << "no undo step was stored before the second track";
    // With kNewTrackKeepParent the byte is 1, the new track's own slot, whereas kNewTrackNoParent
    // gave kNoAudioTrack above.
    EXPECT_EQ(DLTracks[1].audioTrack, 1) << "keeping the parent changed the audio track byte";
    EXPECT_EQ(DLCurrentTrack, 1) << "the second track was not made current";
    EXPECT_EQ(DLTracks[1].flags & kTrackFlagCutClear, 0) << "flags bit 2 of the new track is set";
}

TEST_F(TrackCommands, RefusesWhileInputOrPlaybackIsBusy) {
    struct Row {
        const char* name;
        bool armed, recording, playing;
        uint32_t position;
        int32_t expected;
    };
    // The second row shows that an armed layer refuses only while nothing is being recorded.
    // Position 1 equals the number of tracks and is the last valid one, so 2 is already out of
    // range.
    const Row rows[] = {
        {"input layer armed", true, false, false, 1, 0},
        {"armed but recording", true, true, false, 1, 1},
        {"main playback", false, false, true, 1, 0},
        {"position past the end", false, false, false, 2, 0},
        {"free", false, false, false, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from exactly one track in every row makes the size a second witness of the
        // answer: 2 when the command worked, 1 when it refused.
        ResetTable();
        ASSERT_GE(AddTrack(FixtureTrack{}), 0);
        InputLayerTrack = row.armed ? 0 : -1;
        CaptureRecordingFlags[kCapturingFlag] = row.recording ? 1 : 0;
        seen.playingMain = row.playing;
        EXPECT_EQ(DLNewTrack(row.position, kNewTrackNoParent), row.expected) << "the command's answer is wrong";
        EXPECT_EQ(DLNumTracks, row.expected == 1 ? 2u : 1u) << "the table's size does not match the answer";
    }
}

TEST_F(TrackCommands, DeleteRefusesMinusOneAndKeepsSoloWithItsTrack) {
    for (int i = 0; i < 3; ++i) ASSERT_GE(AddTrack(FixtureTrack{}), 0);
    DLTrackSolo[2] = 1;
    // The cast turns -1 into 4294967295, so the command has to reject it as an index beyond the
    // table; a test for negative values would not see it.
    EXPECT_EQ(DLDeleteTrack(static_cast<uint32_t>(-1), true, 1, true), 0) << "track -1 was deleted";
    EXPECT_EQ(DLNumTracks, 3u) << "a refused delete changed the table";
    EXPECT_TRUE(seen.undoTracks.empty()) << "a refused delete stored an undo step";

    EXPECT_EQ(DLDeleteTrack(0, true, 1, true), 1) << "a valid track was not deleted";
    // The undo step names the slot as it was before the deletion, 0, which another track occupies
    // afterwards.
    EXPECT_EQ(seen.undoTracks, std::vector<uint32_t>{0}) << "the undo step does not hold the deleted track";
    EXPECT_EQ(seen.previewStops, 1) << "the preview was not stopped";
    ASSERT_EQ(DLNumTracks, 2u);
    // Deleting track 0 moves the soloed track from slot 2 to slot 1. Its solo byte has to move
    // along, and slot 2 has to be cleared or the next track placed there would start soloed.
    EXPECT_EQ(DLTrackSolo[1], 1) << "the soloed track lost its solo when a track before it went";
    EXPECT_EQ(DLTrackSolo[2], 0) << "the solo byte stayed behind in the freed slot";
}

TEST_F(TrackCommands, DetectRhythmResetsTheStartAndTellsTheScriptsOfTheBars) {
    // The note matters: without one the command stops after resetting the start time, as the next
    // test shows.
    const int32_t t = AddTrack(FixtureTrack{{{0.5f, 1.0f}}});
    for (uint32_t bar = 0; bar < 3; ++bar) DLSetBarLine(bar, t, 1.0f + static_cast<float>(bar));
    DLTracks[t].startTime = 0.3f;
    seen.detectedBars = 5;
    // Track -1 stands for the current track, here the only one.
    DLTrackDetectRhythm(true, 1, -1);
    EXPECT_EQ(DLTracks[t].startTime, 0.0f) << "the start time 0.3 s was kept";
    EXPECT_EQ(seen.detectModes, std::vector<int32_t>{1}) << "the detection did not run with its mode";
    EXPECT_EQ(seen.progressTexts, std::vector<std::u16string>{KeyText("MGS_DLDetectRhythm")})
        << "the progress overlay did not show the detection";
    EXPECT_EQ(seen.progressEnds, 1) << "the progress overlay was left open";
    // The three lines set above and the five written by the hook raise no notices of their own, so
    // both entries come from the command: first 3 bars leaving from index 0, then 5 arriving
    // there.
    const std::vector<std::pair<uint32_t, int32_t>> expected = {{0, -3}, {0, 5}};
    EXPECT_EQ(barNotices, expected) << "the scripts were not told that the old bars went and the new came";

    barNotices.clear();
    FeppingInProgress = true;
    DLTrackDetectRhythm(false, 0, -1);
    EXPECT_TRUE(barNotices.empty()) << "the scripts were told of bars while a fep runs";
}

TEST_F(TrackCommands, DetectRhythmWithoutNotesOnlyResetsTheStart) {
    const int32_t t = AddTrack(FixtureTrack{});
    DLTracks[t].startTime = 0.3f;
    // The track is named by its index this time. The start time has to go back to 0 although the
    // rest is skipped, so the reset cannot depend on there being notes.
    DLTrackDetectRhythm(true, 1, t);
    EXPECT_EQ(DLTracks[t].startTime, 0.0f) << "the start time was kept";
    EXPECT_TRUE(seen.detectModes.empty()) << "bars were detected for a track without notes";
    EXPECT_TRUE(seen.progressTexts.empty()) << "progress was shown for a track without notes";
}

TEST_F(TrackCommands, NewTimeSignatureRedetectsTheBars) {
    const int32_t t = AddTrack(FixtureTrack{{{0.5f, 1.0f}}});
    // No track is passed, so the current one is changed. detectedBars is still -1, which means the
    // hook only records mode 1 and leaves the bars alone.
    ApplyTimeSignature(3, 4);
    EXPECT_EQ(DLTracks[t].timeSigNumerator, 3) << "the numerator was not set";
    EXPECT_EQ(DLTracks[t].timeSigDenominator, 4) << "the denominator was not set";
    EXPECT_EQ(seen.undoSteps, 1) << "no undo step was stored before the change";
    EXPECT_EQ(seen.detectModes, std::vector<int32_t>{1}) << "the bars were not detected again";
}

TEST_F(TrackCommands, BarPhaseIsTheFractionOfTheBar) {
    const int32_t t = AddTrack(FixtureTrack{});
    // Has to come before the bar lines are set, because it checks the answer for a track that has
    // none.
    EXPECT_EQ(BarPhaseAtTime(false, 1.0f), 0.0f) << "a track without bars gave a phase";
    DLTracks[t].startTime = 0.0f;
    DLSetBarLine(0, t, 2.0f);
    DLSetBarLine(1, t, 4.0f);
    EXPECT_NEAR(BarPhaseAtTime(false, 1.0f), 0.5f, 1e-6) << "halfway through a 2 s bar is not half";
    EXPECT_NEAR(BarPhaseAtTime(false, 3.0f), 0.5f, 1e-6) << "halfway through the second bar is not half";
    EXPECT_EQ(BarPhaseAtTime(false, 5.0f), 0.0f) << "a time after the last bar line gave a phase";
}

TEST_F(TrackCommands, NotesStepBarByBar) {
    FixtureTrack table;
    // With the lines set below at 2, 4 and 6 s, notes 0 and 1 fall in the first bar, 2 and 3 in
    // the second and 4 in the third.
    for (float start : {0.5f, 1.2f, 2.5f, 3.2f, 4.5f}) table.notes.push_back(FixtureNote{start, start + 0.5f});
    const int32_t t = AddTrack(table);
    EXPECT_EQ(NextNoteInNextBar(0), 1u) << "without bars the next note is not the following one";
    EXPECT_EQ(PrevNoteInPrevBar(1), 0u) << "without bars the previous note is not the one before";
    // The lines are added only now, since the two checks above need the track without bars, where
    // stepping goes note by note.
    for (uint32_t i = 0; i < 3; ++i) DLSetBarLine(i, t, 2.0f * static_cast<float>(i + 1));
    struct Row {
        uint32_t from;
        uint32_t next, previous;
    };
    // Forward lands on the first note of the next bar (0 to 2), backward on the last note of the
    // previous one (2 to 1, 4 to 3). Where there is no such bar the index stays: 0 backward, 4
    // forward.
    const Row rows[] = {{0, 2, 0}, {2, 4, 1}, {4, 4, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE("from note " + std::to_string(row.from));
        EXPECT_EQ(NextNoteInNextBar(row.from), row.next) << "the first note of the next bar is wrong";
        EXPECT_EQ(PrevNoteInPrevBar(row.from), row.previous) << "the last note of the previous bar is wrong";
    }
}

TEST_F(TrackCommands, CaptureRangeIsForgotten) {
    // The first track stays current when the second is added, so the two calls below act on
    // different tracks.
    const int32_t first = AddTrack(FixtureTrack{});
    const int32_t second = AddTrack(FixtureTrack{});
    for (int32_t t : {first, second}) {
        DLTracks[t].captureFirstFrame = 10;
        DLTracks[t].captureEndFrame = 90;
    }
    // The first call leaves this count at 4096 and the second clears it, so the check for 4096 has
    // to stand between them.
    CapturedByteCount = 4096;
    EXPECT_EQ(DLResetCaptureOffset(), 1);
    EXPECT_EQ(DLTracks[first].captureEndFrame, 0u) << "the current track kept its captured range";
    EXPECT_EQ(DLTracks[second].captureFirstFrame, 10u) << "another track lost its captured range";
    EXPECT_EQ(CapturedByteCount, 4096u) << "the capture counters were cleared for the current track";
    EXPECT_EQ(DLTrackResetCaptureOffset(second), 1);
    EXPECT_EQ(DLTracks[second].captureFirstFrame, 0u) << "the named track kept its captured range";
    EXPECT_EQ(CapturedByteCount, 0u) << "the capture counters were not cleared";
}

TEST_F(TrackCommands, LookupsFindMarksFlagsAndTags) {
    for (int i = 0; i < 3; ++i) ASSERT_GE(AddTrack(FixtureTrack{}), 0);
    EXPECT_EQ(DLFirstMarkedTrack(), -1) << "an unmarked table gave a marked track";
    DLTrackMarks[2] = 1;
    EXPECT_EQ(DLFirstMarkedTrack(), 2) << "the marked track was not found";
    // Setting the bit on all three tracks gives the lookup nothing to find; clearing it on track 1
    // alone then leaves one possible answer.
    for (int t = 0; t < 3; ++t) DLTracks[t].flags |= kTrackFlagLoop;
    EXPECT_EQ(DLFirstTrackWithFlagClear(), -1) << "a track with bit 7 set was taken for clear";
    // The complement is computed as an int, and the cast brings it back to the eight bits of the
    // flags byte, so the other flags are kept.
    DLTracks[1].flags &= static_cast<uint8_t>(~kTrackFlagLoop);
    EXPECT_EQ(DLFirstTrackWithFlagClear(), 1);
    DLTracks[0].tag = 7;
    // 65535 is found like the tag 7, in the first track that holds it, while 9 is held by none and
    // gives -1.
    DLTracks[1].tag = 65535;
    DLTracks[2].tag = 0;
    EXPECT_EQ(DLTrackIndexByTag(7), 0) << "the tag was not found";
    EXPECT_EQ(DLTrackIndexByTag(65535), 1) << "65535 did not find the first untagged track";
    EXPECT_EQ(DLTrackIndexByTag(9), -1) << "a missing tag was found";
}

TEST_F(TrackCommands, RemovingMarkedTracksKeepsTheLastOne) {
    for (int i = 0; i < 3; ++i) ASSERT_GE(AddTrack(FixtureTrack{}), 0);
    DLTrackMarks[0] = DLTrackMarks[1] = DLTrackMarks[2] = 1;
    EXPECT_EQ(DLRemoveMarkedTracks(), 1);
    // All three indexes are in the undo step although only two tracks go: the step follows the
    // marks, and one track is held back so that the table does not become empty.
    EXPECT_EQ(seen.undoTracks, (std::vector<uint32_t>{0, 1, 2})) << "the undo step does not hold every marked track";
    EXPECT_EQ(DLNumTracks, 1u) << "the last track was removed too, or marked tracks were left";
}

}  // namespace
