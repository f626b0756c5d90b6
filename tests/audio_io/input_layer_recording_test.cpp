// Live recording into input layers on a fixture track played by a fixture MIDI device: the count-in and
// its metronome timing for several bars and metres, the input-layer mode and its keep flag against MIDI
// learn, a play-along take that binds the selected layer, records a note and leaves nothing behind when
// it ends, a practice take started by a note over a running playback, the timed stop that ends a take
// once no key is held (or finishes held notes 4 s past it), and the count-in's progress on the Layers
// panel's metronome row.
#include <gtest/gtest.h>

#include "app/activation/fep_activation.h"
#include "platform/startup_flags.h"
#include "document/analysis/input_activity.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/live_input_tick.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/metronome_clicks.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/midi/midi_input_start.h"
#include "document/analysis/midi_learn_state.h"
#include "render/playback_position.h"
#include "render/playback_state.h"
#include "document/timing/playback_start_time.h"
#include "audio_io/playback/transport.h"
#include "document/feps/fep_view_hooks.h"
#include "document/track_fixture.h"
#include "gui/layers_panel_build.h"
#include "audio_io/input_layers/learn_slider_entries.h"
#include "fake_midi_system.h"
#include "platform/clocks.h"
#include "platform/main_queue.h"
#include "support/scoped_hook.h"
#include "support/watched_changes.h"

namespace {

// Runs takes from arming to their end on one fixture track and one fixture MIDI device, by calling
// the record, note and stop functions directly and ticking the live input by hand. SetUp leaves a
// playback running at 3 s, so a take started by a test plays along with it. Time is set and not
// waited for: PlayedFor moves the playback position, and DLLiveInputTick then judges whether the
// take is over. The armed track, the playback clock and the live notes are globals, so TearDown
// finishes a take left open before the track goes.
constexpr uint16_t kInputLayer = 3;

class InputLayerRecordingTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        FixtureTrack table;
        table.layers = {FixtureLayer{kInputLayer, kLayerSelected}, FixtureLayer{5, 0}};
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        auto fake = std::make_unique<FakeMidiSystem>();
        // Listed before DLMidiStart, which has to find the source for the table to hold its one
        // device.
        fake->sources = {{101, u"Keys"}};
        SetMidiSystem(std::move(fake));
        InputDevicesReset();
        DLLiveNoteTable.clear();
        // Runs whatever is still queued for the main thread, so that it cannot act in the middle
        // of the test.
        DrainMainQueue();
        ASSERT_EQ(DLMidiStart(), 0);
        // Puts the MIDI start 1000 hundredths, or 10 s, into the past, so the test does not play
        // its notes right at the start.
        MidiStartTime = static_cast<int32_t>(GetTime100ths()) - 1000;
        ASSERT_EQ(InputDeviceCount, 1u);
        device = &InputDeviceTable[0];
        // With MPE already marked off, the device has no decision left to make during a take. The
        // selected flag makes it the device that recording binds to the selected layer.
        device->flags |= kInputDeviceMpeOff | kInputDeviceSelected;
        PlaybackActive = true;  // a playback runs: the take plays along
        PlaybackTimeCache = 3.0f;
        PlaybackStartTime = 0.0f;
    }
    void TearDown() override {
        // Finished first, while the track, the device and its record still exist.
        if (InputLayerTrack >= 0) DLFinishInputLayers();
        // A kept mode ignores a switch-off without keep, so the flag is cleared before the mode is
        // turned off.
        InputLayerModeKeep = 0;
        DLSetInputLayerMode(false, false);
        MidiLearnMode = 0;
        DrainMainQueue();
        DLMidiStop();
        InputDevicesReset();
        DLLiveNoteTable.clear();
        InputLayerTrack = -1;
        PlaybackActive = false;
        PlaybackTimeCache = 0.0f;
        SetMidiSystem(nullptr);
        TrackTableFixture::TearDown();
    }
    void SetBars(uint32_t count, float seconds, uint16_t numerator) {
        DLTrack& record = DLTracks[track];
        DLTrackTables* tables = DLTrackTablesOf(&record);
        // Line i ends bar i, counted from the start time 0: bars of 2 s put lines at 2, 4, 6 s. A
        // length of 0 puts the lines all at 0.
        for (uint32_t i = 0; i < count; ++i) tables->barLineTimes[i] = seconds * static_cast<float>(i + 1);
        record.barCount = count;
        record.startTime = 0.0f;
        record.timeSigNumerator = numerator;
        record.timeSigDenominator = numerator == 6 ? 8 : 4;
    }
    // Playback as far as `seconds` in the tick's reckoning.
    static void PlayedFor(float seconds) {
        // The position is the start position plus the time since the start tick. With the tick set
        // to now, almost nothing is added, and 3.9 s becomes a position of 390 hundredths.
        PlaybackStartTick = GetTime100ths();
        PlayStartPosition = static_cast<int32_t>(seconds * 100.0f);
    }
    uint32_t NoteCount() const { return DLTracks[track].noteLists[0].count; }

    int32_t track = -1;
    InputDevice* device = nullptr;
};

TEST_F(InputLayerRecordingTest, TheCountInIsWholeBarsOfAboutTwoSecondsWithTheMetresClicks) {
    // Bars are added until the count-in reaches about two seconds: four bars of 0.5 s make 2 s,
    // while one bar of 3 s is enough alone. The click interval is the bar divided by its clicks,
    // so 0.5 s in 4/4 gives 0.5 / 4 = 0.125 and 3 s in 6/8 gives 3 / 2 = 1.5.
    const struct {
        uint32_t bars;
        float barSeconds;
        uint16_t numerator;
        float countIn;
        float interval;
    } cases[] = {
        {8, 2.0f, 4, 2.0f, 0.5f},     // one bar of two seconds, four beats
        {40, 0.5f, 4, 2.0f, 0.125f},  // four short bars
        {8, 3.0f, 6, 3.0f, 1.5f},     // 6/8 clicks twice a bar
        {8, 1.5f, 3, 1.5f, 0.5f},     // 3/4 three times
        {0, 2.0f, 4, 0.0f, 0.0f},     // no bar lines, no count-in
        {8, 0.0f, 4, 0.0f, 0.0f},     // equal bar lines: bars of no length count nothing in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bars << " bars of " << c.barSeconds << " s in " << c.numerator);
        SetBars(c.bars, c.barSeconds, c.numerator);
        // The time asked about lies 0.2 s into the third bar, for example 4.2 s with bars of 2 s,
        // so the count-in cannot depend on starting exactly at a bar line.
        EXPECT_FLOAT_EQ(DLCountIn(c.barSeconds * 2.0f + 0.2f), c.countIn);
        EXPECT_FLOAT_EQ(MetronomeClickInterval, c.interval);
        EXPECT_FLOAT_EQ(MetronomeClickLength, c.interval / 4.0f);
    }
}

TEST_F(InputLayerRecordingTest, InputLayerModeKeepsItsFlagAndGivesWayToMidiLearn) {
    // The second argument asks for the mode to be kept. A later switch-off has to pass it too,
    // while MIDI learn ends the mode either way.
    DLSetInputLayerMode(true, true);
    EXPECT_EQ(InputLayerMode, 1);
    EXPECT_NE(DLTracks[track].flagsWord & kTrackFlagWordInput, 0) << "the current track did not get its input flag";
    DLSetInputLayerMode(false, false);
    EXPECT_EQ(InputLayerMode, 1) << "a kept mode went off without keep";
    DLToggleMidiLearn();
    EXPECT_EQ(InputLayerMode, 0) << "turning MIDI learn on should switch input-layer mode off";
    EXPECT_EQ(DLTracks[track].flagsWord & kTrackFlagWordInput, 0) << "the current track kept its input flag";
    DLSetInputLayerMode(true, false);
    EXPECT_EQ(MidiLearnMode, 0u) << "switching input-layer mode on should turn MIDI learn off";
    InputLayerTrack = track;
    // With the keep flag cleared, only the armed track can be what holds the mode on in the next
    // check.
    InputLayerModeKeep = 0;
    DLSetInputLayerMode(false, true);
    EXPECT_EQ(InputLayerMode, 1) << "the mode went off while a live recording runs";
    // No take was really started, so the track is disarmed by hand; otherwise TearDown would try
    // to finish one.
    InputLayerTrack = -1;
}

TEST_F(InputLayerRecordingTest, APlayAlongTakeRecordsIntoTheBoundLayerAndLeavesNothingBehind) {
    const WatchedChanges masterMarked(DocumentChange::InputLayerRecordingArmed);
    FepViewHooks hooks = InstalledHook(SetFepViewHooks);
    // Only the activate hook is changed, in a copy of the installed set, and the earlier set
    // returns as soon as the record command is done.
    hooks.activate = FepActivate;
    const FepViewHooks saved = SetFepViewHooks(hooks);
    ASSERT_EQ(DLRecordInputLayers(), 1);
    SetFepViewHooks(saved);
    EXPECT_EQ(masterMarked.Count(), 1u) << "the record command did not mark the Layers panel's Master row";
    EXPECT_EQ(InputLayerTrack, track) << "the current track was not armed";
    EXPECT_EQ(FirstLiveNoteIndex, 0);
    EXPECT_EQ(PlayingAlong, 1) << "a take over a running playback plays along";
    EXPECT_EQ(InputLayerMode, 1);
    // A layer's setting word holds the id of the device bound to it. Layer 0 is the one SetUp
    // selected.
    EXPECT_EQ(DLTracks[track].tables->layers[0].settingWord, device->source.deviceId)
        << "the selected layer was not bound to the selected device";
    EXPECT_NE(device->flags & kInputDeviceFeedsLayer, 0u);

    // Played at 3.0 s, the time SetUp gave the running playback.
    EXPECT_TRUE(DLInputNoteOn(device, 60, 100, 0, 0, 3.0f));
    EXPECT_EQ(NoteCount(), 1u) << "the played note was not recorded";
    // The stop only asks for the end and returns 1; the take is closed, and its notes are removed,
    // by the next tick.
    EXPECT_EQ(DLStopInputLayers(0, 0, 0), 1);
    EXPECT_EQ(InputLayerTrack, track) << "the take ended before the tick";
    DLLiveInputTick();
    EXPECT_EQ(InputLayerTrack, -1) << "the tick did not end the take";
    EXPECT_EQ(NoteCount(), 0u) << "a play-along take left its notes behind";
    EXPECT_TRUE(DLLiveNoteTable.empty());
    EXPECT_EQ(InputLayerMode, 0);
    EXPECT_EQ(DLStopInputLayers(0, 0, 0), 0) << "stopping with nothing recording should do nothing";
}

TEST_F(InputLayerRecordingTest, TheTimedStopWaitsForReleasedKeysOrFourSecondsPastIt) {
    // Measured against the stop at 4 s: 7.5 s is 3.5 s past it, so the held key may still sound,
    // while 8.5 s is 4.5 s past it and over the limit. That tick finishes the note but leaves the
    // track armed.
    const struct {
        bool held;
        float playedFor;
        bool stillArmed;
        size_t liveNotes;
    } cases[] = {
        {false, 3.9f, true, 0},  // before the stop
        {false, 4.1f, false, 0},
        {true, 7.5f, true, 1},   // a held key keeps the take going
        {true, 8.5f, true, 0},   // until 4 s past the stop, when it is finished by force
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.held ? "held" : "released") << " at " << c.playedFor << " s");
        DLLiveNoteTable.clear();
        ASSERT_EQ(DLRecordInputLayers(), 1);
        if (c.held) {
            EXPECT_TRUE(DLInputNoteOn(device, 62, 100, 0, 0, 3.0f));
        }
        // Set after arming and after the note, so that the tick sees 4 s whatever those calls did
        // to the stop.
        TimedStop = 4.0f;
        PlayedFor(c.playedFor);
        DLLiveInputTick();
        EXPECT_EQ(InputLayerTrack >= 0, c.stillArmed);
        EXPECT_EQ(DLLiveNoteTable.size(), c.liveNotes);
        // Cases that leave the track armed are finished here, so that the next one can start its
        // own take.
        if (InputLayerTrack >= 0) DLFinishInputLayers();
    }
}

TEST_F(InputLayerRecordingTest, APracticeTakeOverPlaybackStartsWithTheNoteAndEndsAfterIt) {
    SetBars(8, 2.0f, 4);
    const uint8_t wasActive = AppIsActive;
    AppIsActive = 0;
    // No record command is given in this test: the note itself has to start the take, which it may
    // do only while the application is active.
    EXPECT_FALSE(DLInputNoteOn(device, 60, 100, 0, 0, 3.0f));
    EXPECT_EQ(InputLayerTrack, -1) << "a take started while the application was not active";
    AppIsActive = 1;
    EXPECT_TRUE(DLInputNoteOn(device, 60, 100, 0, 0, 3.0f));
    EXPECT_EQ(InputLayerTrack, track) << "a note over a running playback should start a take";
    EXPECT_EQ(PlayingAlong, 1);
    EXPECT_EQ(NoteCount(), 1u) << "the note that started the take was not recorded";
    EXPECT_GT(TimedStop, 3.0f) << "the take should end by itself after its last note";
    DLInputNoteOff(device, 60, 0, 0, 3.5f);
    // The stop time is whatever the notes led to, so the position is set 0.1 s past it. The key
    // was released before, as a held one would keep the take going.
    PlayedFor(TimedStop + 0.1f);
    DLLiveInputTick();
    EXPECT_EQ(InputLayerTrack, -1) << "the take did not end after its timed stop";
    EXPECT_EQ(NoteCount(), 0u) << "a take over playback left its notes behind";
    // The checks above are EXPECTs, which do not leave the test when they fail, so the earlier
    // value is put back either way.
    AppIsActive = wasActive;
}

TEST_F(InputLayerRecordingTest, TheMetronomeRowShowsTheCountInsProgress) {
    std::vector<GuiPanel> saved;
    saved.swap(GuiPanels);
    GuiPanels.resize(1);
    GuiPanel& panel = GuiPanels[0];
    InitPanel(&panel, kLayersPanelIdentity, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
    SetPanelItemCount(&panel, 1);
    PanelItem& row = panel.rows[0];
    row.type = kLayersLayerRowType;
    row.id = kMetronomeLayerId;
    const uint32_t white[3] = {0, 0, 0};
    InitSliderEntry(&row.entries.emplace_back(), 23, 200, u"Metronome", 0, kPanelWhite, 0, 0, u"", 0, white, 0, &row,
                    false, u"", 0.5f, 0.5f);
    ASSERT_EQ(DLRecordInputLayers(), 1);
    // The count-in's state is set by hand after arming, in place of a real count-in: 40 of 100
    // should show as a slider value of 0.4.
    CountInProgress = 40;
    CountInLevel = 1;
    DLLiveInputTick();
    const auto& slider = std::get<PanelSliderPayload>(GuiPanels[0].rows[0].entries[0].payload);
    EXPECT_FLOAT_EQ(slider.value, 0.4f) << "the metronome row should show the count-in's progress";
    // The colour is scaled by the same progress in whole numbers: 176 * 40 / 100 = 70, with the
    // rest dropped.
    EXPECT_EQ(slider.colour[0], 176u * 40u / 100u);
    EXPECT_EQ(slider.colour[1], 0u);
    GuiPanels.swap(saved);
}

}  // namespace
