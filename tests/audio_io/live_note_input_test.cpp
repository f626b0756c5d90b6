// Live note and controller input on fixture devices and an armed fixture track: a MIDI note sent by a
// device becoming a sound note and a live note of the armed track's input layer, the 2 s rule for a
// device whose MPE mode is undecided, notes during the count-in and at the loop end, the values a
// controller gives Level and Shift Pitch, a controller learnt on a Level slider reaching a held note,
// the key settings' gate and scaling, a toolbar button learnt on a controller, a position reset that
// presses nothing, and a released note trimmed to its release (or deleted before the playback start).
#include <gtest/gtest.h>

#include <cmath>

#include "document/analysis/input_activity.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_effect_services.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/midi/midi_input_start.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "render/playback_position.h"
#include "render/playback_state.h"
#include "document/timing/playback_start_time.h"
#include "document/track_fixture.h"
#include "fake_midi_system.h"
#include "gui/gui_panels.h"
#include "gui/toolkit/pending_midi_command.h"
#include "platform/clocks.h"
#include "document/effects/effect_list.h"
#include "platform/main_queue.h"
#include "storage/fep_list.h"

namespace {

// Id of the layer type that takes live notes here. The fixture track also has a layer of id 5,
// which has to stay unbound.
constexpr uint16_t kNoteInputLayer = 3;

// Starts MIDI input on a fake system with one source, so the device under test is entry 0 of the
// table, and adds a track with one selected input layer. Playback is set running at 3.0 from a
// start at 0. InputLayerTrack is not set here: a test that needs the track armed does so itself,
// and the tests of values, key settings and buttons run without it.
class LiveNoteInputTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        InstallLiveInputEffectServices();
        FixtureTrack table;
        table.layers = {FixtureLayer{kNoteInputLayer, kLayerSelected}, FixtureLayer{5, 0}};
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        auto fake = std::make_unique<FakeMidiSystem>();
        // Taken before std::move empties the unique_ptr. It serves the tests only while this
        // system is installed, which TearDown ends.
        system = fake.get();
        // The source has to be listed before DLMidiStart, which turns the sources it finds into
        // devices.
        system->sources = {{101, u"Keys"}};
        SetMidiSystem(std::move(fake));
        InputDevicesReset();
        DLLiveNoteTable.clear();
        // Runs whatever an earlier test left queued, so that it cannot act on this test's device.
        DrainMainQueue();
        ASSERT_EQ(DLMidiStart(), 0);
        // Puts the start 1000 hundredths, or 10 s, in the past. That is outside the 2 s rule, so a
        // note does not switch the device off unless a test moves this time.
        MidiStartTime = static_cast<int32_t>(GetTime100ths()) - 1000;
        ASSERT_EQ(InputDeviceCount, 1u);
        device = &InputDeviceTable[0];
        PlaybackActive = true;
        PlaybackTimeCache = 3.0f;
        PlaybackStartTime = 0.0f;
        PendingMidiCommand = 0;
    }
    void TearDown() override {
        // Queued messages run while the device and its port still exist; the device and note
        // tables are emptied only after the input has stopped.
        DrainMainQueue();
        DLMidiStop();
        InputDevicesReset();
        DLLiveNoteTable.clear();
        InputLayerTrack = -1;
        PlaybackActive = false;
        PlaybackTimeCache = 0.0f;
        PlaybackStartTime = 0.0f;
        PendingMidiCommand = 0;
        SetMidiSystem(nullptr);
        TrackTableFixture::TearDown();
    }

    uint32_t NoteCount() const { return DLTracks[track].noteLists[0].count; }
    // Learns a toolbar command on a controller of the device's entry for layer 0, creating that
    // entry if needed. The leading 1 marks a button record and the third value is the command; the
    // slider test below uses 0 there, with a panel serial and an effect type.
    ControllerRecord& LearnButton(uint32_t controller, uint32_t command) {
        InputAssignment* master = InputDeviceLayerEntry(device, 0, true);
        master->controllers[controller].push_back(ControllerRecord{1, 0, command, ~0ull, 0});
        return master->controllers[controller].back();
    }

    int32_t track = -1;
    // Points into InputDeviceTable, so it is good only until the table is reset.
    InputDevice* device = nullptr;
    FakeMidiSystem* system = nullptr;
};

TEST_F(LiveNoteInputTest, ANoteFromTheDevicePlaysIntoTheArmedTracksInputLayer) {
    // Settles the MPE mode, so the note does not fall under the rule for undecided devices.
    device->flags |= kInputDeviceMpeOff;
    InputLayerTrack = track;
    ASSERT_TRUE(system->Send(101, {0x90, 60, 100}));
    // Send only queues the message. The sound note and the live note appear when the queue is run
    // on this thread.
    DrainMainQueue();
    ASSERT_EQ(NoteCount(), 1u) << "the note-on made no sound note in the armed track";
    ASSERT_EQ(DLLiveNoteTable.size(), 1u) << "the note-on added no live note";
    const DLLiveNote& live = DLLiveNoteTable[0];
    EXPECT_EQ(live.layerId, kNoteInputLayer) << "the note went to a layer that is not an input layer";
    EXPECT_EQ(live.key, 60);
    EXPECT_EQ(live.device.deviceId, device->source.deviceId);
    // A setting word of 0 means no device is bound; the first note writes the device's id into the
    // free input layer.
    EXPECT_EQ(DLTracks[track].tables->layers[0].settingWord, device->source.deviceId)
        << "the free input layer was not bound to the device that played it";
    EXPECT_EQ(DLTracks[track].tables->layers[1].settingWord, 0u) << "a layer that is not an input layer was bound";
    EXPECT_NE(device->flags & kInputDevicePlayed, 0u);

    // No note-off came in between, so key 60 is still in the live note table and the repeat has to
    // be ignored.
    ASSERT_TRUE(system->Send(101, {0x90, 60, 100}));
    DrainMainQueue();
    EXPECT_EQ(NoteCount(), 1u) << "a second note-on of a held key made another note";
}

// Pins both sides of the 2 s limit: a note 199 hundredths after the start switches an undecided
// device off, one after 250 leaves it on. A start time of -1, meaning not started, counts as
// within the limit.
TEST_F(LiveNoteInputTest, AnUndecidedDeviceIsSwitchedOffWithinTwoSecondsOfTheStart) {
    InputLayerTrack = track;
    const int32_t now = static_cast<int32_t>(GetTime100ths());
    const struct {
        int32_t startedAgo;  // hundredths; -1: MIDI input not started
        bool switchedOff;
    } cases[] = {{-1, true}, {0, true}, {199, true}, {250, false}};
    for (const auto& c : cases) {
        // The off flag outlasts the call that sets it, so it is cleared to keep one case from
        // deciding the next.
        device->flags &= ~kInputDeviceOff;
        // The -1 is passed on as it is; subtracting it from now would give a real time one
        // hundredth ahead.
        MidiStartTime = c.startedAgo < 0 ? -1 : now - c.startedAgo;
        DLInputNoteOn(device, 62, 90, 0, 0, 2.0f);
        EXPECT_EQ((device->flags & kInputDeviceOff) != 0, c.switchedOff) << "started " << c.startedAgo << " ago";
    }
    const uint32_t notes = NoteCount();
    device->flags |= kInputDeviceOff;
    // With the start 10 s back the time rule no longer applies, so only the flag itself can refuse
    // this note.
    MidiStartTime = now - 1000;
    EXPECT_FALSE(DLInputNoteOn(device, 64, 90, 0, 0, 2.0f));
    EXPECT_EQ(NoteCount(), notes) << "a switched-off device still played";
}

TEST_F(LiveNoteInputTest, ANoteDuringTheCountInMakesNothing) {
    device->flags |= kInputDeviceMpeOff;
    InputLayerTrack = track;
    // Everything before 2.0 is now count-in: the note at 1.5 is refused and the one at 2.5 is
    // taken. Both use key 60, which also shows that the refused note left no held key behind to
    // block the second.
    PlaybackStartTime = 2.0f;
    EXPECT_FALSE(DLInputNoteOn(device, 60, 100, 0, 0, 1.5f));
    EXPECT_EQ(NoteCount(), 0u) << "a note of the count-in was recorded";
    EXPECT_TRUE(DLInputNoteOn(device, 60, 100, 0, 0, 2.5f));
    EXPECT_EQ(NoteCount(), 1u) << "a note after the count-in was not recorded";
    PlaybackActive = false;
    // A refused note-on returns false. The clamp test further down shows the same time stamp being
    // turned away by DLClampInputTime.
    EXPECT_FALSE(DLInputNoteOn(device, 62, 100, 0, 0, kNoPlaybackTime)) << "a note while nothing plays was taken";
}

TEST_F(LiveNoteInputTest, ControllerPositionsGiveLevelAndShiftPitchValues) {
    // Type 6 is Level and 15 is Shift Pitch. Shift Pitch runs evenly from -9830.4 to 9830.4, so
    // the bend's rest of 8192 out of 16383 lies just above the middle: (2 x 8192 / 16383 - 1) x
    // 9830.4 is about 0.6, not 0.
    const struct {
        uint64_t key;
        float fraction;
        float value;
        float tolerance;
    } cases[] = {
        {6, 1.0f, 10.0f, 1e-4f},
        {6, 0.0f, -47.6f, 0.05f},
        {15, 1.0f, 9830.4f, 0.01f},
        {15, 0.0f, -9830.4f, 0.01f},
        {15, 8192.0f / 16383.0f, 0.6f, 0.01f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(DLControllerEffectValue(c.key, c.fraction, 0), c.value, c.tolerance)
            << "effect type " << c.key << " at " << c.fraction;
    }
    InputAssignment* master = InputDeviceLayerEntry(device, 0, true);
    master->keysStandard = std::make_unique<KeySetting[]>(3);
    master->keysStandard[0] = {48.0f, 1};
    master->keysStandard[1] = {50.0f, 1};
    // Only the distance from rest is scaled, in whole numbers. 16383 lies 8191 above 8192; half of
    // that, cut to 4095, gives 12287. In the next check 127 lies 63 above 64, and half of that,
    // cut to 31, gives 95.
    EXPECT_EQ(DLScaleByKeySettings(device, 0, 0, 16383), 8192 + 8191 / 2) << "a range of 48 should halve a bend";
    EXPECT_EQ(DLScaleByKeySettings(device, 0, 1, 127), 64 + 63 / 2);
}

// Controller 124 stands for pitch bend and needs the first key setting to exist and be switched
// on. No controller is learnt and no note is held here, so the result tells whether the position
// was let through, not whether a value changed.
TEST_F(LiveNoteInputTest, TheKeySettingGatesPitchBend) {
    device->flags |= kInputDeviceMpeOff;
    InputAssignment* master = InputDeviceLayerEntry(device, 0, true);
    master->keysStandard.reset();
    EXPECT_FALSE(DLApplyController(1.0f, device, -1, 124, 0, -1, true, false))
        << "pitch bend applied without a key setting";
    master->keysStandard = std::make_unique<KeySetting[]>(3);
    master->keysStandard[0] = {2.0f, 0};
    EXPECT_FALSE(DLApplyController(1.0f, device, -1, 124, 0, -1, true, false))
        << "pitch bend applied with its key setting switched off";
    master->keysStandard[0].on = 1;
    EXPECT_TRUE(DLApplyController(1.0f, device, -1, 124, 0, -1, true, false));
    // Controller 7 passes without a key setting of its own, while 128 is refused even with the
    // bend's setting on.
    EXPECT_TRUE(DLApplyController(1.0f, device, -1, 7, 0, -1, true, false)) << "a plain controller has no gate";
    EXPECT_FALSE(DLApplyController(1.0f, device, -1, 128, 0, -1, true, false));
}

TEST_F(LiveNoteInputTest, AToolbarButtonIsPressedOnceAndAResetPressesNothing) {
    device->flags |= kInputDeviceMpeOff | kInputDeviceSelected;
    LearnButton(20, 256);
    // The position is 90 x 128 = 11520. After the press it is put back to 0, so the stored value
    // does not show where the controller was moved.
    EXPECT_TRUE(DLInputController(device, 20, 90 * 128, -1, 14, 0, 0, 0, 2.0f));
    EXPECT_EQ(PendingMidiCommand, 256u) << "moving the controller did not press the learnt button";
    EXPECT_EQ(device->positions[20][0], 0) << "the controller's position did not go back to rest";

    // Timbre rests off zero, so applying its rest position would press a button learnt on it.
    PendingMidiCommand = 0;
    LearnButton(74, 257);
    // No entry has to be created here, because LearnButton has already made it.
    InputAssignment* master = InputDeviceLayerEntry(device, 0, false);
    master->keysStandard = std::make_unique<KeySetting[]>(3);
    // Switches the third key setting on, so that a closed gate cannot be the reason why the reset
    // presses nothing. The direct call further down proves that the way to the button is open.
    master->keysStandard[2] = {100.0f, 1};
    device->positions[20][0] = 5000;
    // Takes controller 20 from 5000 to 0 and timbre, controller 74, to 64. Both have a button
    // learnt on them, and neither may be pressed.
    DLResetControllerPositions(0, true);
    EXPECT_EQ(PendingMidiCommand, 0u) << "a position reset pressed a button";
    EXPECT_EQ(device->positions[20][0], 0);
    EXPECT_EQ(device->positions[74][0], 64);
    // No position is passed in: DLApplyController works from the stored one, here the 64 that the
    // reset has just left.
    EXPECT_TRUE(DLApplyController(2.0f, device, -1, 74, 0, -1, true, false));
    EXPECT_EQ(PendingMidiCommand, 257u) << "the same position applied outside a reset should press the button";
    device->positions[124][0] = 100;
    DLResetControllerPositions(255, false);
    EXPECT_EQ(device->positions[124][0], 8192) << "pitch bend should rest at 8192";
}

// The loop runs from 2.0 to 6.0 and is 4.0 long. A time past its end is wrapped by that length, so
// 7.0 becomes 3.0, while 5.0 is inside and stays. The note at 5.95 is also inside, yet so close to
// the end that the note-on moves it one loop back, to 1.95.
TEST_F(LiveNoteInputTest, ANoteStruckJustBeforeTheLoopEndLandsAtTheLoopStart) {
    FepListReset();
    FepListCount = 1;
    // The count is set first, then the list is resized to it, then the entry is initialised; only
    // after that can its fields be filled in.
    ASSERT_TRUE(FepListResize());
    ASSERT_TRUE(FepListEntryInit(0));
    FepListEntries[0].track = track;
    FepListEntries[0].selStart = 2.0f;
    FepListEntries[0].selEnd = 6.0f;
    CurrentFep = 0;
    PlaybackLoopingOn = true;
    InputLayerTrack = track;
    device->flags |= kInputDeviceMpeOff;
    PlaybackTimeCache = 7.0f;
    EXPECT_FLOAT_EQ(DLLoopWrapTime(nullptr, 7.0f), 3.0f) << "a time past the loop end was not wrapped";
    EXPECT_FLOAT_EQ(DLLoopWrapTime(nullptr, 5.0f), 5.0f);
    ASSERT_TRUE(DLInputNoteOn(device, 60, 100, 0, 0, 5.95f));
    ASSERT_EQ(NoteCount(), 1u);
    const DLNote& note = DLTracks[track].noteLists[0].notes[0];
    EXPECT_NEAR(note.start, 1.95f, 0.006f) << "a note an eighth of a beat before the loop end did not land at its start";
    // The note keeps both times: start is the wrapped 1.95 and sourceStart the 5.95 at which it
    // was played, one loop length apart.
    EXPECT_NEAR(note.sourceStart - note.start, 4.0f, 0.006f) << "the note lost its unwrapped time";
    FepListReset();
    CurrentFep = -1;
}

TEST_F(LiveNoteInputTest, AControllerLearntOnALevelSliderSetsTheHeldNotesLevel) {
    device->flags |= kInputDeviceMpeOff;
    InputLayerTrack = track;
    GuiPanel level;
    level.id = 2;
    level.serial = 77;
    GuiPanels.push_back(level);
    InputAssignment* master = InputDeviceLayerEntry(device, 0, true);
    // The record finds its slider by the panel's serial, 77, and names the effect type to set, 6
    // for Level. The panel therefore has to be in GuiPanels when the controller moves.
    master->controllers[7].push_back(ControllerRecord{0, 77, 6, ~0ull, 0});
    ASSERT_TRUE(DLInputNoteOn(device, 60, 100, 0, 0, 2.0f));
    ASSERT_EQ(DLLiveNoteTable.size(), 1u);
    DLNoteData* body = DLTracks[track].noteLists[0].notes[DLLiveNoteTable[0].noteIndex].part.body;
    ASSERT_NE(body, nullptr);
    // A negative index means that the note has no such effect, so the later check shows that the
    // controller added it.
    EXPECT_LT(DLNoteDataFindEffect(body, 6), 0) << "the note had a level before the controller moved";
    EXPECT_TRUE(DLInputController(device, 7, 127 * 128, -1, 14, 0, 0, 0, 2.5f));
    EXPECT_GE(DLNoteDataFindEffect(body, 6), 0) << "the learnt controller did not reach the held note's level";
    EXPECT_NE(DLLiveNoteTable[0].changed, 0) << "the held note was not marked for rendering again";
    GuiPanels.pop_back();
}

TEST(LiveInputTime, LateAndMissingTimesAreClampedToThePlaybackTime) {
    PlaybackActive = true;
    PlaybackTimeCache = 4.0f;
    const struct {
        float time;
        bool kept;
        float result;
    } cases[] = {{3.0f, true, 3.0f}, {4.05f, true, 4.05f}, {4.2f, true, 4.0f}, {kNoInputTime, true, 4.0f}};
    for (const auto& c : cases) {
        // The function writes its result through the pointer, so it gets a copy and the table
        // keeps its input.
        float time = c.time;
        EXPECT_EQ(DLClampInputTime(&time), c.kept) << c.time;
        EXPECT_FLOAT_EQ(time, c.result) << c.time;
    }
    PlaybackActive = false;
    // The two special stamps differ: kNoInputTime is replaced by the playback time and kept, while
    // kNoPlaybackTime has the message dropped.
    float time = kNoPlaybackTime;
    EXPECT_FALSE(DLClampInputTime(&time)) << "a message stamped while nothing plays should be dropped";
    PlaybackTimeCache = 0.0f;
}

}  // namespace

TEST_F(LiveNoteInputTest, AReleasedNoteEndsWhereItsKeyWentUpAndAnEarlyOneGoes) {
    device->flags |= kInputDeviceMpeOff;
    InputLayerTrack = track;
    InputRecordingInProgress = true;  // a live recording has started
    ASSERT_TRUE(DLInputNoteOn(device, 60, 100, 0, 0, 3.0f));
    ASSERT_EQ(NoteCount(), 1u);
    // While the key is down the end of the note is not known, so the note is given a length beyond
    // the playback time; the note-off then cuts it back to 3.3.
    ASSERT_GT(DLTracks[track].noteLists[0].notes[0].placementEnd, 3.5f) << "a held note should reach ahead";
    PlaybackTimeCache = 3.3f;
    DLInputNoteOff(device, 60, 0, 0, 3.3f);
    ASSERT_EQ(NoteCount(), 1u) << "a note played after the playback start was not kept";
    EXPECT_NEAR(DLTracks[track].noteLists[0].notes[0].placementEnd, 3.3f, 0.011f)
        << "a released note should end where its key went up";

    // The note has to be struck after the playback start, as the count-in rule would refuse it
    // otherwise.
    PlaybackStartTime = 3.4f;
    PlaybackTimeCache = 3.45f;
    ASSERT_TRUE(DLInputNoteOn(device, 62, 100, 0, 0, 3.45f));
    ASSERT_EQ(NoteCount(), 2u);
    // Moving the start to 3.5 puts the release at 3.46 before it, and the note-off deletes the
    // note. The first note stays, since it was released earlier.
    PlaybackStartTime = 3.5f;
    PlaybackTimeCache = 3.46f;
    DLInputNoteOff(device, 62, 0, 0, 3.46f);
    EXPECT_EQ(NoteCount(), 1u) << "a note released before the playback start should be deleted";
    InputRecordingInProgress = false;
}
