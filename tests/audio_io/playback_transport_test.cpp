// The playback transport on a fixture track and the fake output queue: the playback format, the time
// extrapolation on a fixed clock, the loop test's edges, starts (a start while playing only stops, a
// pending restart time, the deferred start, the silent mode), stops (immediate and 25 ms ahead, the
// latter freezing the drawn cursor until the next start), the
// preview stop, the player deleted once when the clean-up races a main-thread disposal, the next-bar
// command, a start that only prepares the render file, the play command held back by an armed input
// track, and the video: the held audio started through the video window and the loop handed to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dialogs/video_player.h"
#include "app/dialogs/video_window.h"
#include "app/dialogs/video_window_controller.h"
#include "audio_io/fake_output_queue.h"
#include "document/analysis/input_activity.h"
#include "audio_io/output_setup.h"
#include "audio_io/play_cursor_freeze.h"
#include "document/timing/playback_mode.h"
#include "render/playback_position.h"
#include "render/playback_state.h"
#include "audio_io/playback/playback_transport.h"
#include "audio_io/playback/preview_playback.h"
#include "document/timing/playback_start_time.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/wave_playback.h"
#include "audio_io/playback/transport_state.h"
#include "document/timing/bar_lines.h"
#include "document/feps/fep_view_hooks.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_extent.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "editor/editor_state_routines.h"
#include "document/selection/selection_view_state.h"
#include "document/view_ranges.h"
#include "platform/app_folder_tree.h"
#include "platform/file_operations.h"
#include "platform/system_string.h"
#include "render/output_format.h"
#include "storage/fep_list_fixture.h"
#include "document/feps/fep_list_paths.h"
#include "support/ffmpeg_sources.h"
#include "support/scoped_hook.h"
#include "support/wait_until.h"

namespace {

// -1 stands for "nothing asked for yet". The value outlives a single test, so a test that reads it
// sets it back to -1 just before its start.
int32_t firstMixedFrame = -1;

// Leaves the buffers silent; remembers the first frame it was asked for.
int32_t TransportSilentMix(float* const*, int32_t start, int32_t, uint32_t, const NoteSet*, bool, bool, int32_t, RenderChunk*,
                  uint8_t, int32_t, uint32_t) {
    // The mixer is called again for later buffers, with later frames; keeping the first call alone
    // preserves the frame at which the player began.
    if (firstMixedFrame < 0) firstMixedFrame = start;
    return 1;
}

// The transport keeps its state in globals, so this fixture sets up a playable track 0 before each
// test and puts the globals back afterwards. A test starts a playback, drives the fake queue by
// hand where it needs buffers played or a stop reported, and then reads the globals.
class Transport : public FepListFixture {
protected:
    // Track 0 gets a 24-bit source on purpose: the tests can then tell the track's own bit depth
    // from the 16-bit default. The audio mode is set because the silent mode would swallow any
    // start that is not forced.
    void SetUp() override {
        FepListFixture::SetUp();
        fep = AddFep(u"Song", 0);
        CurrentFep = fep;
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[0].sourceFormat.sampleRate = 48000;
        DLTracks[0].sourceFormat.bitsPerSample = 24;
        DLCurrentTrack = 0;
        savedFormat = OutputFormat;
        savedMode = PlaybackModeSetting;
        PlaybackModeSetting = kPlaybackModeAudio;
        PlaybackLoopingOn = false;
    }
    // The player goes first, while the track, the formats and the Fep it was started on are still
    // there. The saved mode and format go back before the base fixture takes its list down.
    void TearDown() override {
        DLDisposePlayback();
        PlaybackRestartTime = -1.0f;
        PlaybackKeepRestartTime = false;
        PlaybackPreviewing = false;
        PlaybackStartTime = 0.0f;
        PlaybackLeadIn = 0.0f;
        PlaybackStartPending = false;
        PlaybackLoopingOn = false;
        PlaybackModeSetting = savedMode;
        OutputFormat = savedFormat;
        PlaybackTrack = -1;
        DLTracks[0] = DLTrack{};
        FepListFixture::TearDown();
    }

    // Plays track 0 from start to end (seconds), as the editor's keys do with forceAudible.
    static void StartTrack(float start, float end) {
        // The flags are positional. As the tests here use them, the first marks a preview, the
        // second is its note set, the third prepares the render file, the fourth makes a ranged
        // playback, the fifth forces sound in the silent mode, the seventh defers the start and
        // the eighth takes the range from the selection. Then come the track and the start and end
        // in seconds.
        DLStartPlayback(false, nullptr, false, false, true, false, false, false, 0, start, end, 0.0f);
    }

    // As members, the fake queue and the silent mixer are in place before SetUp runs and last
    // until after TearDown, so the disposal there still meets the fake queue.
    FakeOutputQueueScope queueScope;
    ScopedHook<PlaybackMixer> mixer{SetPlaybackMixer, TransportSilentMix};
    int32_t fep = -1;
    WaveFormat savedFormat{};
    uint32_t savedMode = 0;
};

// A zero asks for the default of that field. Block size is channels times bytes per sample: 2 * 2
// = 4 for the defaults and 2 * 4 = 8 for 32 bits, which also switches the format tag from PCM to
// float.
TEST_F(Transport, PlaybackFormatDefaultsAndFloatWidth) {
    ASSERT_TRUE(DLSetPlaybackFormat(0, 0, 0));
    EXPECT_EQ(OutputFormat.sampleRate, 48000u);
    EXPECT_EQ(OutputFormat.channels, 2u);
    EXPECT_EQ(OutputFormat.bitsPerSample, 16u);
    EXPECT_EQ(OutputFormat.formatTag, kWaveFormatPcm);
    EXPECT_EQ(OutputFormat.blockAlign, 4u);
    ASSERT_TRUE(DLSetPlaybackFormat(44100, 2, 32));
    EXPECT_EQ(OutputFormat.formatTag, kWaveFormatIeeeFloat) << "32 bits is not a float format";
    EXPECT_EQ(OutputFormat.blockAlign, 8u);
    EXPECT_EQ(OutputFormat.avgBytesPerSecond, 44100u * 8);
}

TEST_F(Transport, PlaybackTimeExtrapolatesOnlyWithinATenthOfASecond) {
    // The cache is filled by hand and no player exists, so the answers depend on the given ticks
    // and not on the real clock. Ticks are milliseconds: 1050 is 50 ms after the fill at 1000,
    // hence 3.0 + 0.05 s.
    PlaybackActive = true;
    PlaybackTimeCache = 3.0f;
    PlaybackTimeCacheTick = 1000;
    EXPECT_FLOAT_EQ(DLPlaybackTime(0), 3.0f) << "tick 0 does not answer the cache";
    EXPECT_FLOAT_EQ(DLPlaybackTime(1050), 3.05f) << "50 ms after the fill was not added";
    EXPECT_FLOAT_EQ(DLPlaybackTime(1150), 3.0f) << "150 ms after the fill was extrapolated";
    // A tick from before the fill would give a negative difference; the cached time is answered
    // unchanged so that a drawn cursor does not step back.
    EXPECT_FLOAT_EQ(DLPlaybackTime(990), 3.0f) << "the time ran backwards";
    EXPECT_FLOAT_EQ(DLPlaybackTime(1000), 3.0f);
    PlaybackActive = false;
    EXPECT_EQ(DLPlaybackTime(1050), kNoPlaybackTime) << "an idle transport answered a time";
    // The cache is emptied here because the fixture's TearDown does not set it itself.
    PlaybackTimeCache = kNoPlaybackTime;
}

// A loop needs the switch on, no preview, a range with length and a start clearly before the
// range's end. The start at 2.9995 leaves 0.5 ms before 3.0 and does not loop, while 2.99 leaves
// 10 ms and does; a range of 0.5 ms counts as no range. A bound of -1 means that none is set.
TEST_F(Transport, LoopPlaybackEdges) {
    const struct {
        bool on;
        bool preview;
        float ls;
        float le;
        float start;
        bool loops;
    } rows[] = {
        {true, false, 1.0f, 3.0f, 0.0f, true},     {false, false, 1.0f, 3.0f, 0.0f, false},
        {true, true, 1.0f, 3.0f, 0.0f, false},     {true, false, -1.0f, -1.0f, 0.0f, false},
        {true, false, 1.0f, 3.0f, 2.9995f, false}, {true, false, 1.0f, 1.0005f, 0.0f, false},
        {true, false, 1.0f, 3.0f, 2.99f, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "loop " << row.on << " preview " << row.preview << " range " << row.ls
                                        << ".." << row.le << " start " << row.start);
        // The loop test reads its answer from these globals and the current Fep's list entry, so
        // the rows need no player.
        PlaybackLoopingOn = row.on;
        PlaybackPreviewing = row.preview;
        FepListEntries[fep].selStart = row.ls;
        FepListEntries[fep].selEnd = row.le;
        PlaybackStartTime = row.start;
        EXPECT_EQ(DLIsLoopPlayback(), row.loops);
    }
}

TEST_F(Transport, AStartPlaysAndASecondStartOnlyStops) {
    StartTrack(0.5f, 2.0f);
    ASSERT_NE(CurrentPlayback, nullptr) << "the start made no player";
    EXPECT_TRUE(PlaybackActive);
    // The 24 bits of the track show up in OutputFormat, while the stream itself stays 16-bit
    // stereo at 2 * 2 = 4 bytes a frame. The two formats must not be taken for one another.
    EXPECT_EQ(OutputFormat.bitsPerSample, 24u) << "the playback format lost the track's bits";
    EXPECT_EQ(FakeQueue()->format.bytesPerFrame, 4u) << "the stream is not 16-bit stereo";
    // Positions count hundredths of a second: 0.5 s is 50 and 2.0 s is 200.
    EXPECT_EQ(PlayPosition, 50);
    EXPECT_EQ(PlaybackEndPosition, 200);
    EXPECT_EQ(DLPlayingTrackIndex(), 0);
    EXPECT_TRUE(DLIsPlayingMain());

    // The second start asks the queue to stop and does nothing more. The player is let go when the
    // queue reports that it has stopped, which the fake does on the next call; checking for null
    // before that report would be too early.
    StartTrack(0.0f, 2.0f);
    EXPECT_TRUE(FakeQueue()->immediateStopAsked) << "a start while playing did not stop the playback";
    ReportQueueStopped();
    EXPECT_EQ(CurrentPlayback, nullptr) << "a start while playing started again";
    EXPECT_FALSE(DLIsPlaying(1, nullptr, nullptr));
    EXPECT_EQ(DLPlayingTrackIndex(), -1);
}

TEST_F(Transport, APendingRestartTimeReplacesTheStartOnce) {
    // The rate is fixed at 48000 and the track's depth is matched to the format, so the pending
    // 1.25 s has to come out as frame 1.25 * 48000 = 60000.
    ASSERT_TRUE(DLSetPlaybackFormat(48000, 2, 16));
    DLTracks[0].sourceFormat.bitsPerSample = 16;
    PlaybackRestartTime = 1.25f;
    // No player exists yet: the pending time alone makes the transport answer that it is playing.
    EXPECT_TRUE(DLIsPlaying(1, nullptr, nullptr)) << "a pending restart does not count as playing";
    firstMixedFrame = -1;
    StartTrack(0.0f, 3.0f);
    EXPECT_EQ(firstMixedFrame, 60000) << "the player did not begin at the pending time";
    // -1 means no pending time. Were it left at 1.25, the next start would be moved there as well.
    EXPECT_EQ(PlaybackRestartTime, -1.0f) << "the pending time was not cleared";
}

// The seventh argument defers the start: the player is made at once, but its buffers stay empty
// and PlaybackActive stays false until DLStartPendingPlayback fills the three buffers. That call
// uses up the pending flag, so a second one answers false.
TEST_F(Transport, ADeferredStartWaitsForItsCall) {
    DLStartPlayback(true, nullptr, false, false, true, false, true, false, 0, 0.0f, 1.0f, 0.0f);
    ASSERT_NE(CurrentPlayback, nullptr);
    EXPECT_TRUE(PlaybackStartPending);
    EXPECT_TRUE(FakeQueue()->buffers.empty()) << "a deferred start filled its buffers";
    EXPECT_FALSE(PlaybackActive);
    EXPECT_TRUE(DLStartPendingPlayback()) << "the pending start did not start";
    EXPECT_EQ(FakeQueue()->buffers.size(), 3u);
    EXPECT_TRUE(DLIsPreviewing());
    EXPECT_FALSE(DLStartPendingPlayback()) << "a pending start started twice";
}

TEST_F(Transport, TheSilentModePlaysOnlyWhenForced) {
    // The two starts differ in the fifth argument, which overrides the silent mode. The first must
    // leave no player behind, since the second would otherwise stop it and not start.
    PlaybackModeSetting = kPlaybackModeSilent;
    DLStartPlayback(false, nullptr, false, false, false, false, false, false, 0, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(CurrentPlayback, nullptr) << "the silent mode played";
    StartTrack(0.0f, 1.0f);
    EXPECT_NE(CurrentPlayback, nullptr) << "a forced start did not play in the silent mode";
}

// The stop's second argument asks for the graceful way: the playback's end is moved to 25 ms
// ahead, which is 1200 frames at 48000, and the queue plays out to it. The player therefore lives
// on after the call, and the frozen cursor hides that remainder.
TEST_F(Transport, AGracefulStopEndsTwentyFiveMillisecondsAhead) {
    ASSERT_TRUE(DLSetPlaybackFormat(48000, 2, 16));
    StartTrack(0.0f, 5.0f);
    ASSERT_NE(CurrentPlayback, nullptr);
    DLStopPlayback(false, true);
    EXPECT_TRUE(PlaybackGracefulStop);
    EXPECT_EQ(PlayCursorFrozen, 1) << "the drawn play cursor ran on after the stop was asked for";
    EXPECT_FALSE(FakeQueue()->immediateStopAsked) << "a graceful stop stopped at once";
    PlayAllBuffers(10);
    // The queue is asked to stop asynchronously, so what is already in the buffers is still heard.
    // The limit on played buffers shows that the five seconds first asked for were cut short.
    EXPECT_TRUE(FakeQueue()->asyncStopAsked) << "the playback did not end 25 ms ahead";
    EXPECT_LE(FakeQueue()->played.size(), 4u) << "the playback ran on past its new end";
    // The old player has to be gone before the next start, which would otherwise be taken as a
    // stop and leave the cursor frozen.
    DLDisposePlayback();
    StartTrack(0.0f, 5.0f);
    EXPECT_EQ(PlayCursorFrozen, 0) << "a new start left the play cursor frozen";
}

// The first argument is the force. The return value tells whether a stop was made, so the refused
// call must both answer false and leave the queue untouched.
TEST_F(Transport, OnlyAPreviewStopsWithoutForce) {
    StartTrack(0.0f, 5.0f);
    EXPECT_FALSE(DLStopPreviewPlayback(false, false)) << "a track playback stopped as a preview";
    EXPECT_FALSE(FakeQueue()->immediateStopAsked);
    EXPECT_TRUE(DLStopPreviewPlayback(true, false)) << "a forced stop did not stop";
    EXPECT_TRUE(FakeQueue()->immediateStopAsked);
}

TEST_F(Transport, AViewChangeStopsARangedPlaybackAndKeepsItsPlace) {
    // The fourth argument makes this a ranged playback, which a view change stops. Its place is
    // kept as position 50, the 0.5 s it started at, because no buffer has been played in between.
    DLStartPlayback(false, nullptr, false, true, true, false, false, false, 0, 0.5f, 3.0f, 0.0f);
    ASSERT_NE(CurrentPlayback, nullptr);
    SetViewStateWord(kPlaybackModeAudio, 0);
    EXPECT_TRUE(FakeQueue()->immediateStopAsked) << "a view change did not stop a ranged playback";
    EXPECT_EQ(PlaybackResumePosition, 50) << "the stopped playback's place was not kept";
    EXPECT_TRUE(PlaybackKeepRestartTime);
    EXPECT_FALSE(PlaybackWholeTrack) << "the stop changed the play mode";
    // The stop is completed and the kept place cleared by hand, so that the second half begins a
    // fresh playback instead of stopping or resuming the first.
    ReportQueueStopped();
    PlaybackResumePosition = -1;
    PlaybackKeepRestartTime = false;

    StartTrack(0.5f, 3.0f);  // a whole-track playback goes on
    SetViewStateWord(kPlaybackModeAudio, 0);
    EXPECT_FALSE(FakeQueue()->immediateStopAsked) << "a view change stopped a whole-track playback";
}

TEST_F(Transport, TheCleanUpLetsThePreviewCopyGo) {
    // The note set handed to the preview is the global copy itself. The stop call asks the queue
    // to end, and the clean-up that follows the queue's report releases the player and the copy
    // together.
    PlayingNoteSetReplace(NoteSetCreate(0, 4, false));
    ASSERT_NE(PlayingNoteSet, nullptr);
    DLStartPlayback(true, PlayingNoteSet, false, false, true, false, false, false, 0, 0.0f, 1.0f, 0.0f);
    ASSERT_NE(CurrentPlayback, nullptr);
    DLStopPlayback(false, false);
    ReportQueueStopped();
    EXPECT_EQ(CurrentPlayback, nullptr);
    EXPECT_EQ(PlayingNoteSet, nullptr) << "the preview's note copy outlived its playback";
}

// DLPlaybackFinished and DLDisposePlayback both want to delete the same player. Either thread may
// get there first, so the race is run 50 times; whichever comes second must find nothing left to
// delete.
TEST_F(Transport, TheCleanUpRacingADisposalDeletesThePlayerOnce) {
    for (int round = 0; round < 50; ++round) {
        StartTrack(0.0f, 5.0f);
        // This check stands before the thread is made: returning from the test with an unjoined
        // thread would end the whole process.
        ASSERT_NE(CurrentPlayback, nullptr);
        std::thread listener([] { DLPlaybackFinished(); });
        DLDisposePlayback();
        // Joining first makes the check below see the state after both sides are done.
        listener.join();
        EXPECT_EQ(CurrentPlayback, nullptr) << "a player survived the clean-up in round " << round;
    }
}

// Adds what the play command reads when it is given no range: the note selection, the view's time
// range and a track of known length.
class TransportToggle : public Transport {
protected:
    void SetUp() override {
        Transport::SetUp();
        NoteSetsInit();
        DLTracks[0].startTime = 0.0f;
        ASSERT_NE(DLTrackTablesOf(&DLTracks[0]), nullptr);
        ASSERT_EQ(DLSetBarLine(0, 0, 0.0f), 1u);
        ASSERT_EQ(DLSetBarLine(1, 0, 8.0f), 1u);
        // The expected ends of 800 in the tables below rest on this length.
        ASSERT_EQ(DLTrackDuration(0), 8.0) << "the fixture track is not 8 s long";
    }
    // The selection, the view range and the order flag are globals and would leak into later
    // tests. The track is freed before the base TearDown overwrites its slot with an empty one,
    // after which there would be nothing left to free.
    void TearDown() override {
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        NoteSelectionSet->count = 0;
        ViewTimeRange[0] = ViewTimeRange[1] = 0.0f;
        TimeSelectionFirst = 0;
        DLTrackFree(&DLTracks[0]);
        Transport::TearDown();
    }
};

// A selection of 0.5 ms counts as a pointer, so it plays from 3 s to the track's end. With a loop
// range set, the later of the two starts is taken and the loop's end ends the playback: selection
// 2..3 with loop 2.5..4 gives 250 to 400. The loop switch is off throughout, so the range counts
// here even without it.
TEST_F(TransportToggle, RangesComeFromTheLoopTheSelectionThePointerOrTheTrack) {
    const struct {
        const char* what;
        float ss, se, ls, le;
        int32_t start, end;
    } rows[] = {
        {"nothing selected", -1, -1, -1, -1, 0, 800},
        {"a time selection", 2, 5, -1, -1, 200, 500},
        {"a pointer", 3, 3, -1, -1, 300, 800},
        {"a selection of half a millisecond", 3, 3.0005f, -1, -1, 300, 800},
        {"a loop starting before the selection", 2, 3, 1, 4, 200, 400},
        {"a loop starting inside the selection", 2, 3, 2.5f, 4, 250, 400},
        {"a loop without length", -1, -1, 1, 1.0005f, 0, 800},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        NoteSelectionSet->start = row.ss;
        NoteSelectionSet->end = row.se;
        FepListEntries[fep].selStart = row.ls;
        FepListEntries[fep].selEnd = row.le;
        // A start and end of -1 leave the range to the command itself.
        DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
        ASSERT_NE(CurrentPlayback, nullptr) << "the toggle did not play";
        EXPECT_EQ(PlayPosition, row.start) << "the playback started in the wrong place";
        EXPECT_EQ(PlaybackEndPosition, row.end) << "the playback ends in the wrong place";
        // Each row needs an idle transport; toggling again with a player present would stop it
        // instead.
        DLDisposePlayback();
    }
}

// With nothing selected the start moves a twelfth of the view's width past its left edge: 4 + 4 /
// 12 = 4.33 s, position 433. A selection that begins left of the view but reaches into it starts
// 0.1 s inside, at 3.1 s. A selection wholly left of the view keeps its own start, and so does a
// view that has barely left the track's beginning.
TEST_F(TransportToggle, AViewScrolledAwayFromTheStartMovesTheStartIntoIt) {
    const struct {
        const char* what;
        float ss, se, viewLeft, viewRight;
        int32_t start, end;
    } rows[] = {
        {"nothing selected, a twelfth of the view in", -1, -1, 4, 8, 433, 800},
        {"nothing selected, the view at the start", -1, -1, 0.05f, 4, 0, 800},
        {"a selection reaching into the view", 2, 5, 3, 8, 310, 500},
        {"a selection left of the view", 2, 5, 6, 8, 200, 500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        NoteSelectionSet->start = row.ss;
        NoteSelectionSet->end = row.se;
        ViewTimeRange[0] = row.viewLeft;
        ViewTimeRange[1] = row.viewRight;
        DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
        ASSERT_NE(CurrentPlayback, nullptr) << "the toggle did not play";
        EXPECT_EQ(PlayPosition, row.start) << "the playback started in the wrong place";
        EXPECT_EQ(PlaybackEndPosition, row.end) << "the playback ends in the wrong place";
        DLDisposePlayback();
    }
}

// The editor's play-selection key: the selected notes (2..3 s and 5..6 s) give the range unless the time
// selection is put first; the start is 15 ms early and never left of the view.
TEST_F(TransportToggle, ARangedStartTakesTheSelectedNotesOrTheTimeSelection) {
    // The two notes are added first and then given their times directly in the list.
    ASSERT_EQ(DLAddNotes(0, 0, 2), 1u);
    DLNoteList& list = DLTracks[0].noteLists[0];
    list.notes[0].placementStart = 2.0f;
    list.notes[0].placementEnd = 3.0f;
    list.notes[1].placementStart = 5.0f;
    list.notes[1].placementEnd = 6.0f;
    list.count = 2;
    // The early start applies to the notes: 2.0 - 0.015 = 1.985 s is 198.5 hundredths, which comes
    // out as 199. A time selection from 1 s starts at exactly 100. With the view's left edge at 4
    // s, the later of 1.985 and 4 wins, giving 400, while the end stays at the last note's 6 s.
    const struct {
        const char* what;
        uint32_t selected;
        float ss, se, viewLeft;
        uint8_t timeFirst;
        int32_t start, end;
    } rows[] = {
        {"the notes alone", 2, -1, -1, 0, 0, 199, 600},
        {"the notes before a time selection", 2, 1, 7, 0, 0, 199, 600},
        {"the time selection put first", 2, 1, 7, 0, 1, 100, 700},
        {"the notes with the view scrolled into them", 2, -1, -1, 4, 0, 400, 600},
        {"a time selection without notes, view scrolled", 0, 2, 5, 3, 0, 300, 500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Both indexes are filled in every row; the count decides how many of them are selected,
        // and 0 leaves the time selection alone to give the range.
        NoteSelectionSet->indexes[0] = 0;
        NoteSelectionSet->indexes[1] = 1;
        NoteSelectionSet->count = row.selected;
        NoteSelectionSet->start = row.ss;
        NoteSelectionSet->end = row.se;
        ViewTimeRange[0] = row.viewLeft;
        ViewTimeRange[1] = 8.0f;
        TimeSelectionFirst = row.timeFirst;
        // The eighth argument asks for the selection's range, so the track and both times are
        // passed as -1.
        DLStartPlayback(false, nullptr, false, true, true, false, false, true, -1, -1.0f, -1.0f, 0.0f);
        ASSERT_NE(CurrentPlayback, nullptr) << "the key did not play";
        EXPECT_EQ(PlayPosition, row.start) << "the playback started in the wrong place";
        EXPECT_EQ(PlaybackEndPosition, row.end) << "the playback ends in the wrong place";
        EXPECT_TRUE(PlaybackPreviewing) << "a ranged selection playback is not marked as one";
        DLDisposePlayback();
    }
}

TEST_F(TransportToggle, ASecondToggleStopsARangedPlaybackGracefully) {
    NoteSelectionSet->start = 2.0f;
    NoteSelectionSet->end = 5.0f;
    DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
    ASSERT_NE(CurrentPlayback, nullptr);
    // The pointer is kept to tell a playback that is still running out from a new one: a graceful
    // stop leaves the same player in place.
    CWavePlayback* player = CurrentPlayback;
    DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
    EXPECT_TRUE(PlaybackGracefulStop) << "the second toggle did not stop gracefully";
    EXPECT_EQ(CurrentPlayback, player) << "the second toggle started another playback";
    EXPECT_FALSE(FakeQueue()->immediateStopAsked) << "a non-looping playback stopped at once";
}

}  // namespace

// Lays uneven bars of 2, 2 and 4 s over the track. The bar line that the base put at 8 s is moved
// to 2 s, and the track still ends with the line at 8 s.
class TransportBars : public TransportToggle {
protected:
    void SetUp() override {
        TransportToggle::SetUp();
        const float lines[] = {0.0f, 2.0f, 4.0f, 8.0f};
        for (uint32_t n = 0; n < 4; ++n) ASSERT_EQ(DLSetBarLine(n, 0, lines[n]), 1u);
    }
};

// The next bar is looked for from the selection's end. An end at 1.995 s is within 10 ms of the
// line at 2 and counts as being on it, so the pointer goes to 4. Past the last line there is no
// next bar and the pointer stays at 9.
TEST_F(TransportBars, NextBarMovesThePointerPastTheSelectionEnd) {
    const struct {
        const char* what;
        float selectionEnd;
        float pointer;
    } rows[] = {
        {"inside a bar", 1.0f, 2.0f},
        {"within 10 ms of a bar line", 1.995f, 4.0f},
        {"no selection", -1.0f, 2.0f},
        {"past the last bar line", 9.0f, 9.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The start lies well before the end, which shows that the end is used: from 0.5 s the
        // second row would go to 2 and not to 4. Without a selection both become -1.
        NoteSelectionSet->start = std::min(row.selectionEnd, 0.5f);
        NoteSelectionSet->end = row.selectionEnd;
        DLPlaybackToNextBar();
        EXPECT_FLOAT_EQ(NoteSelectionSet->start, row.pointer) << "the pointer went to the wrong bar line";
        EXPECT_FLOAT_EQ(NoteSelectionSet->end, row.pointer) << "the pointer is not a point";
        EXPECT_EQ(CurrentPlayback, nullptr) << "the command started a playback that was not running";
    }
}

// While playing, the same command also replaces the playback: from 2.5 s the next line is at 4 s,
// so the new one begins at position 400 and the pointer moves along with it.
TEST_F(TransportBars, NextBarWhilePlayingRestartsAtTheNextBarLine) {
    NoteSelectionSet->start = NoteSelectionSet->end = 2.5f;
    DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
    ASSERT_NE(CurrentPlayback, nullptr);
    ASSERT_EQ(PlayPosition, 250);
    DLPlaybackToNextBar();
    ASSERT_NE(CurrentPlayback, nullptr) << "the playback did not start again";
    EXPECT_EQ(PlayPosition, 400) << "the playback did not start again at the next bar line";
    EXPECT_FLOAT_EQ(NoteSelectionSet->start, 4.0f);
}

// The third argument makes the start stop short of a player. The positions, the end and the track
// are still set, in hundredths of a second as for a heard playback.
TEST_F(Transport, ARenderFileStartSetsThePositionWithoutPlaying) {
    DLStartPlayback(false, nullptr, true, false, true, false, false, false, 0, 1.5f, 3.0f, 0.0f);
    EXPECT_EQ(CurrentPlayback, nullptr) << "a render-file start made a player";
    EXPECT_EQ(PlayPosition, 150);
    EXPECT_EQ(PlayStartPosition, 150);
    EXPECT_EQ(PlaybackEndPosition, 300);
    EXPECT_EQ(PlaybackTrack, 0);
}

// The current Fep was made from a video: its source copy is named, its video file exists and the video
// window shows a counter movie, whose loop player tells which range the video loops.
class TransportWithVideo : public Transport {
protected:
    void SetUp() override {
        Transport::SetUp();
        FepListEntries[fep].sourceCopyName[0] = u'v';
        FepListEntries[fep].sourceCopyName[1] = 0;
        // The source copy's file exists beside the Fep's project file, in the Feps folder, which a test
        // run first finds not made yet.
        CreateAppFolders(0);
        videoFile = FepListSourcePath(FepListEntries[fep].fepId);
        // The contents do not matter, since the file has to exist and nothing more; the movie that
        // is really shown is the separate counter movie.
        std::ofstream(WideToUtf8(videoFile.c_str())) << "video";
        ASSERT_EQ(FileExists(videoFile.c_str()), 1) << "the Fep's source copy could not be written";
        movie = CounterMovie(5);
        ASSERT_FALSE(movie.empty()) << "ffmpeg made no movie";
    }
    // The source copy lies in the app's own folder and would otherwise still be found by later
    // tests.
    void TearDown() override {
        VideoWindowClose();
        DeleteFileChecked(videoFile.c_str());
        Transport::TearDown();
    }
    // Lets the video window watch its players (as the main view's tick does) until the audio plays.
    static bool AudioStartsWithTheVideo() {
        // The audio is held until the video is ready, and the video moves on when the window is
        // given its idle call. Waiting without that call would run into the 20 s limit.
        return WaitUntil(20.0, [] {
            VideoWindowIdle(std::chrono::steady_clock::now());
            return PlaybackActive.load();
        });
    }

    std::u16string videoFile;
    std::string movie;
};

// The loop switch is on in each row, so the range alone decides: 2 s is long enough for the video
// to loop and 0.3 s is not. Without a video loop the window has no loop player.
TEST_F(TransportWithVideo, TheVideoStartsTheHeldAudioAndLoopsLongLoopsOnly) {
    const struct {
        const char* what;
        float ls, le;
        bool deferred;
        bool loops;
    } rows[] = {
        {"no loop", -1.0f, -1.0f, false, false},
        {"a loop of two seconds", 1.0f, 3.0f, false, true},
        {"a loop of 0.3 s", 1.0f, 1.3f, false, false},
        {"a deferred start", -1.0f, -1.0f, true, false},
    };
    PlaybackLoopingOn = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The path is widened one byte at a time, which is right for plain ASCII paths.
        VideoWindowOpen(std::u16string(movie.begin(), movie.end()).c_str());
        FepListEntries[fep].selStart = row.ls;
        FepListEntries[fep].selEnd = row.le;
        DLStartPlayback(false, nullptr, false, true, true, false, row.deferred, false, 0, 1.0f, 4.0f, 0.0f);
        ASSERT_NE(CurrentPlayback, nullptr);
        // A deferred start is held twice: first by the pending flag until this call, and then by
        // the video until its picture is ready.
        if (row.deferred) {
            EXPECT_FALSE(PlaybackActive) << "a deferred start played before its call";
            EXPECT_TRUE(DLStartPendingPlayback());
        }
        EXPECT_TRUE(AudioStartsWithTheVideo()) << "the audio did not start with the video";
        const VideoPlayer* loop = VideoWindowController()->loopPlayer();
        // This is an ASSERT on the pointer itself, and the checks below it run when a loop player
        // was both expected and found.
        ASSERT_EQ(loop != nullptr, row.loops) << "the video window's loop was asked for wrongly";
        if (loop != nullptr) {
            EXPECT_DOUBLE_EQ(loop->loopStart(), row.ls) << "the video looped from the wrong start";
            EXPECT_DOUBLE_EQ(loop->loopDuration(), row.le - row.ls) << "the video looped the wrong length";
        }
        DLDisposePlayback();
        VideoWindowClose();
    }
}

// The start must wait for the picture and then give both the same instant. The two start times are
// compared on the host clock, with one picture's duration as the limit, and the first picture's
// counter must be 2 s times the picture rate.
TEST_F(TransportWithVideo, AudioAndPictureStartAtOneClockInstantFromTheSeekTime) {
    VideoWindowOpen(std::u16string(movie.begin(), movie.end()).c_str());
    DLStartPlayback(false, nullptr, false, true, true, false, false, false, 0, 2.0f, 4.0f, 0.0f);
    EXPECT_FALSE(PlaybackActive) << "the audio started before the picture was ready";
    ASSERT_TRUE(AudioStartsWithTheVideo()) << "the audio did not start with the video";
    const QDVideoWindowController* window = VideoWindowController();
    const double apart = std::chrono::duration<double>(FakeQueue()->startedAt - window->startHostTime()).count();
    EXPECT_LT(std::abs(apart), 1.0 / kCounterMovieRate) << "audio and picture started a frame or more apart";
    // -1 means no seek is waiting. A leftover time would send the picture elsewhere after the
    // start.
    EXPECT_EQ(window->seekTime(), -1.0f) << "a start did not clear the seek time";
    const VideoPicture& first = window->shownPicture();
    EXPECT_EQ(CounterOfPicture(first.rgba, first.width, first.height), 2 * kCounterMovieRate)
        << "the picture did not start at the playback's start";
}

// The held audio is let go when the player fails as well as when it is ready; otherwise a bad
// movie would silence the playback.
TEST_F(TransportWithVideo, AMovieThatCannotBeReadLetsTheAudioPlayAlone) {
    VideoWindowOpen(u"/no/such/movie.mp4");
    DLStartPlayback(false, nullptr, false, true, true, false, false, false, 0, 1.0f, 4.0f, 0.0f);
    EXPECT_TRUE(AudioStartsWithTheVideo()) << "an unreadable movie kept the audio waiting for ever";
    EXPECT_EQ(VideoWindowController()->player()->status(), VideoPlayerStatus::Failed);
}

TEST_F(TransportWithVideo, StoppingReturnsThePictureToTheSelectionUnlessTheLoopIsInForce) {
    const struct {
        const char* what;
        bool loopSwitch;
        float ls, le;
        bool returns;
    } rows[] = {
        {"no loop range", false, -1.0f, -1.0f, true},
        {"a loop range with the loop switch off", false, 1.0f, 3.0f, true},
        {"a loop in force", true, 1.0f, 3.0f, false},
    };
    // This fixture does not come from TransportToggle, so the selection set used below has to be
    // made here.
    NoteSetsInit();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VideoWindowOpen(std::u16string(movie.begin(), movie.end()).c_str());
        PlaybackLoopingOn = row.loopSwitch;
        FepListEntries[fep].selStart = row.ls;
        FepListEntries[fep].selEnd = row.le;
        // The counter movie shows 25 pictures a second by this figure: 3.04 * 25 = 76. The time
        // differs from both the playback's start and the loop's start, so a picture sent to the
        // wrong place shows up.
        NoteSelectionSet->start = 3.04f;  // the pointer, at picture 76
        NoteSelectionSet->end = 3.04f;
        DLStartPlayback(false, nullptr, false, true, true, false, false, false, 0, 1.0f, 4.0f, 0.0f);
        ASSERT_TRUE(AudioStartsWithTheVideo()) << "the audio did not start with the video";
        QDVideoWindowController& window = *VideoWindowController();
        VideoPlayer* playing = window.playerView();
        ASSERT_NE(playing, nullptr);
        // Without a loop in force loopPlayer() is null and cannot equal the player on show, so one
        // comparison covers both cases.
        EXPECT_EQ(playing == window.loopPlayer(), !row.returns) << "the wrong player played";
        DLDisposePlayback();
        EXPECT_EQ(playing->rate(), 0.0f) << "stopping the audio did not pause the picture";
        if (row.returns) {
            EXPECT_EQ(window.seekTime(), 3.04f) << "the picture was not sent back to the pointer";
            // The seek finishes some time after it is asked for, and the idle call carries it on;
            // the picture may be read once it is complete.
            ASSERT_TRUE(WaitUntil(10.0, [&] {
                VideoWindowIdle(std::chrono::steady_clock::now());
                return window.seekComplete();
            })) << "the seek back to the pointer never completed";
            const VideoPicture& shown = window.shownPicture();
            EXPECT_EQ(CounterOfPicture(shown.rgba, shown.width, shown.height), 76) << "the pointer's picture is not shown";
        } else {
            EXPECT_EQ(window.playerView(), window.loopPlayer()) << "a pause in a loop left the loop";
            EXPECT_EQ(window.seekTime(), -1.0f) << "a pause in a loop sought the regular player";
            // The loop player's time counts from the start of its range, so 0.0 here means 1.0 s
            // in the movie.
            EXPECT_EQ(window.loopPlayer()->currentTime(std::chrono::steady_clock::now()), 0.0)
                << "the loop did not go back to its range's start";
        }
        VideoWindowClose();
    }
    // The base TearDown leaves the selection alone, so the pointer is cleared here.
    NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
}

TEST_F(TransportToggle, AnArmedInputTrackHoldsThePlayCommandBackWhileIdle) {
    InputLayerTrack = 0;
    DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
    EXPECT_EQ(CurrentPlayback, nullptr) << "the play command played while a track waited for live input";
    // -1 means that no track is armed. The check above does not end the test on failure, so this
    // reset is reached either way and the armed track cannot leak into other tests.
    InputLayerTrack = -1;
    DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
    EXPECT_NE(CurrentPlayback, nullptr) << "the play command did not play once nothing was armed";
}
