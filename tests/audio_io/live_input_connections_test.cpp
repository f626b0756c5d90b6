// Live input reaching the rest of the program, on fixture tracks in a fixture Fep and a fixture MIDI
// device: practice takes kept in the Fep's "Practice Clips" FepCut, each a bar after the last, marked
// with the local time; the drum layers an audio input adds for "Drums / Unpitched"; a controller's
// change recorded as a point on the note being recorded; a changed live note rendered again and handed
// to the mixer (or, once the mixer holds it, marked out of date); the drum separation a capture's end
// asks for, run once; the live-note table growing by whole blocks; the count-in's beats still to come;
// and the end of a playback ending the live recording.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/startup_flags.h"
#include "document/analysis/input_activity.h"
#include "audio_io/input_layers/current_input.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/live_effect_apply.h"
#include "audio_io/input_layers/live_effect_services.h"
#include "audio_io/input_layers/live_input_tick.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/practice_clips.h"
#include "audio_io/capture_control.h"
#include "audio_io/fake_output_queue.h"
#include "audio_io/quiet_mix.h"
#include "audio_io/midi/midi_input_start.h"
#include "render/playback_position.h"
#include "render/playback_state.h"
#include "audio_io/playback/playback_transport.h"
#include "document/timing/playback_start_time.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/wave_playback.h"
#include "platform/timed_status.h"
#include "document/fep_owned_track_fixture.h"
#include "document/timing/markers.h"
#include "document/notes/note_data.h"
#include "engine/fepping/fepping_state.h"
#include "fake_midi_system.h"
#include "platform/clocks.h"
#include "platform/main_queue.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_changes.h"
#include "document/tracks/layer_operations.h"
#include "document/effects/effect_entry.h"
#include "document/effects/effect_list.h"
#include "support/scoped_hook.h"

namespace {

// SetUp marks this layer selected, so takes record on it, while layer 5 stays unselected and
// serves as the layer that must not react.
constexpr uint16_t kLiveLayer = 3;
constexpr uint64_t kLevelKey = 6;

// SetUp builds a track in a Fep, then starts MIDI on a fake system with one source, which becomes
// `device`. The tests set the playback globals by hand through Playing and call DLLiveInputTick
// themselves, so nothing depends on a running transport or on real time. The output queue and
// mixer hooks are members, so they are in place before SetUp runs and last until after TearDown.
class LiveInputConnections : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        EnsureInstrumentTables();
        InstallLiveInputEffectServices();
        FixtureTrack table;
        table.layers = {FixtureLayer{kLiveLayer, kLayerSelected}, FixtureLayer{5, 0}};
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        ASSERT_TRUE(MakeFepList(track));
        FepListEntries[0].fepperState = kFepperStateFinished;
        auto fake = std::make_unique<FakeMidiSystem>();
        // The source list has to be filled before the move below, after which `fake` is null.
        fake->sources = {{101, u"Keys"}};
        SetMidiSystem(std::move(fake));
        // Devices, live notes and queued work left by earlier tests are cleared before MIDI
        // starts, so that the single device asserted below can only come from the fake source.
        InputDevicesReset();
        DLLiveNoteTableReset(false);
        DrainMainQueue();
        ASSERT_EQ(DLMidiStart(), 0);
        // Puts the MIDI start 1000 ticks of the GetTime100ths clock in the past, as if input had
        // already been running when the test begins.
        MidiStartTime = static_cast<int32_t>(GetTime100ths()) - 1000;
        ASSERT_EQ(InputDeviceCount, 1u);
        // Points into the global device table, so it means nothing once TearDown has reset that
        // table.
        device = &InputDeviceTable[0];
        // The flags are added with OR so that those DLMidiStart gave the device stay set.
        device->flags |= kInputDeviceMpeOff | kInputDeviceSelected;
        wasActive = AppIsActive;
        AppIsActive = 1;
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT, so a recording may still be open here. It is
        // ended first, while its track, device and playback still exist.
        if (InputLayerTrack >= 0) DLFinishInputLayers();
        DLDisposePlayback();
        InputLayerModeKeep = 0;
        DLSetInputLayerMode(false, false);
        // The queue is emptied while the device, the track and the fake system still exist, so
        // that no work from this test is left over for the next one. The fake itself is taken away
        // only after DLMidiStop.
        DrainMainQueue();
        DLMidiStop();
        InputDevicesReset();
        DLLiveNoteTableReset(false);
        InputLayerTrack = -1;
        PlaybackActive = false;
        PlaybackTimeCache = 0.0f;
        PlaybackStartTime = 0.0f;
        PlaybackLeadIn = 0.0f;
        AppIsActive = wasActive;
        SetMidiSystem(nullptr);
        FepOwnedTrackFixture::TearDown();
    }
    // A playback of the track runs at `seconds`, as the transport would report it.
    static void Playing(float seconds) {
        // Only these two globals change. The time stands still until the next call, so a test that
        // needs a later moment has to call this again.
        PlaybackActive = true;
        PlaybackTimeCache = seconds;
    }
    // `i` is the note's place in the track's first note list, the same number a live-note entry
    // keeps as noteIndex.
    static DLNote& Note(int32_t t, uint32_t i) { return DLTracks[t].noteLists[0].notes[i]; }

    int32_t track = -1;
    InputDevice* device = nullptr;
    uint8_t wasActive = 0;
    FakeOutputQueueScope queueScope;
    ScopedHook<PlaybackMixer> mixer{SetPlaybackMixer, QuietMix};
};

// Runs two takes in a row. The first has to create the FepCut, and the second has to find it again
// and start beyond what the first recorded. No playback is active before either call, which is
// what makes them practice takes.
TEST_F(LiveInputConnections, PracticeTakesCollectInPracticeClipsEachABarFurther) {
    ASSERT_EQ(DLRecordPracticeClip(device), 1) << "a note with nothing playing should start a kept take";
    FepListEntry& entry = FepListEntries[0];
    ASSERT_EQ(entry.cutCount, 1) << "the first take should make the practice FepCut";
    EXPECT_EQ(std::u16string(entry.cuts[0].name), u"Practice Clips");
    EXPECT_NE(entry.cuts[0].flags & kFepCutPracticeClips, 0);
    EXPECT_NE(entry.flags & kFepShowCuts, 0) << "the Fep should show its FepCuts";
    const int32_t practice = entry.cuts[0].track;
    ASSERT_GE(practice, 0);
    EXPECT_EQ(InputLayerTrack, practice) << "the take should record into the practice FepCut";
    EXPECT_EQ(PlayingAlong, 0);
    EXPECT_TRUE(PracticeTakeRecording);
    // The lookup names the practice track, so it finds the layer there and not the original on the
    // fixture track.
    const DLLayer* layer = DLLayerById(kLiveLayer, practice);
    ASSERT_NE(layer, nullptr) << "the device's input layer should come along";
    EXPECT_NE(layer->flags & kLayerSelected, 0u);
    EXPECT_EQ(layer->settingWord, device->source.deviceId);
    ASSERT_EQ(DLTracks[practice].markerCount, 1u) << "the take should be marked";
    EXPECT_FLOAT_EQ(DLTracks[practice].markers[0].position, 0.0f);
    EXPECT_GT(TimedStop, 0.0f) << "a kept take ends by itself after its notes";

    // The take records a note, then ends.
    DLDisposePlayback();
    // Playback is simulated from here on. With the start time at 0, the note below runs from 0.5 s
    // to 0.8 s of the take, and the second take is later checked against that end.
    Playing(0.5f);
    PlaybackStartTime = 0.0f;
    ASSERT_TRUE(DLInputNoteOn(device, 60, 100, 0, 0, 0.5f));
    DLInputNoteOff(device, 60, 0, 0, 0.8f);
    DLFinishInputLayers();
    EXPECT_FALSE(PracticeTakeRecording);
    ASSERT_EQ(DLTracks[practice].noteLists[0].count, 1u) << "a kept take lost its note";
    // Without this the next call would count as playing along and record into an existing track,
    // as in the test after this one.
    PlaybackActive = false;

    ASSERT_EQ(DLRecordPracticeClip(device), 1);
    EXPECT_EQ(FepListEntries[0].cutCount, 1) << "a later take should reuse the practice FepCut";
    const DLTrack& clips = DLTracks[practice];
    // Guards the index below: barCount is unsigned, so barCount - 1 would wrap around on an empty
    // table.
    ASSERT_GE(clips.barCount, 2u);
    const float lastLine = clips.tables->barLineTimes[clips.barCount - 1];
    // PlayPosition counts whole hundredths of a second, so the bar line's time is cut down to
    // hundredths before comparing. A line at 2.345 s gives floor(234.5) = 234, that is 2.34 s.
    EXPECT_FLOAT_EQ(PlayPosition / 100.0f, std::floor(lastLine * 100.0f) / 100.0f)
        << "the second take should start at the bar added after the first";
    EXPECT_GT(lastLine, 0.8f) << "the second take should start after the first take's note";
    ASSERT_EQ(clips.markerCount, 2u);
    // Marker positions are in bars, not seconds. With three bar lines, the last is barLineTimes[2]
    // and the marker is expected at 3.0.
    EXPECT_FLOAT_EQ(clips.markers[1].position, static_cast<float>(clips.barCount))
        << "the second take's marker should stand at its bar";
}

// The same call as in the test above, differing only in that playback is active. The take then
// goes to the fixture track itself.
TEST_F(LiveInputConnections, ATakeOverPlaybackMakesNoPracticeClips) {
    Playing(3.0f);
    ASSERT_EQ(DLRecordPracticeClip(device), 1);
    EXPECT_EQ(FepListEntries[0].cutCount, 0) << "playing along should not make the practice FepCut";
    EXPECT_EQ(InputLayerTrack, track);
    EXPECT_FALSE(PracticeTakeRecording);
}

TEST(PracticeTakeMarker, TheMarkerNamesTheLocalTimeOfTheTake) {
    const char* saved = std::getenv("TZ");
    // The zone is copied because the setenv below may invalidate the string getenv returned.
    const std::string savedZone = saved != nullptr ? saved : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library read the changed TZ, so that local time equals UTC and the expected
    // texts hold on a machine in any zone.
    tzset();
    // The second time is 19675 whole days plus 80000 seconds, and 80000 s is 22 h 13 min 20 s.
    const struct {
        std::time_t when;
        const char16_t* text;
    } cases[] = {
        {0, u"00:00:00 - Jan 01"},
        {1700000000, u"22:13:20 - Nov 14"},
    };
    for (const auto& c : cases) EXPECT_EQ(PracticeTakeMarkerText(c.when), c.text) << c.when;
    // An unset TZ and an empty one both leave savedZone empty, so the pointer decides whether to
    // restore the variable or remove it.
    if (saved != nullptr) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// Each case gives the microphone's drums layer, id 32, a setting and possibly one companion layer:
// 31 for kick or 33 for percussion. The status text shows which layers the call itself added,
// since a layer that was already there passes the presence checks too.
TEST_F(LiveInputConnections, DrumsUnpitchedAddsTheMissingKickAndPercussionLayers) {
    const struct {
        uint32_t setting;
        std::vector<uint16_t> present;  // beside the drums layer
        const char16_t* status;         // nullptr: nothing added
        bool kick;
        bool percussion;
    } cases[] = {
        {4, {}, u"Kick and Percussion layers have been added for separated drums", true, true},
        {4, {31}, u"A Percussion layer has been added for separated drums", true, true},
        {4, {33}, u"A Kick layer has been added for separated drums", true, true},
        {1, {}, nullptr, false, false},  // "Voice" separates no drums
        {0, {}, nullptr, false, false},
    };
    DLRestoreInputDevice(kInputKindAudio, 900, u"Microphone", kInputDeviceConnected);
    InputDevice* microphone = InputDeviceById(900);
    ASSERT_NE(microphone, nullptr);
    // The capture itself is refused (a fepping task exists): only what comes before it is looked at.
    FeppingTaskExists.store(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " with " << c.present.size() << " layers");
        // The previous case may have added layers, so the table is emptied first. Removing index 0
        // until the count is zero avoids stepping an index through a shrinking table.
        DLTrack& record = DLTracks[track];
        while (record.layerCount > 0) DLRemoveLayer(record.tables->layers[0].id, false, track);
        DLTrackTables* tables = DLTrackTablesOf(&record);
        DLLayer& drums = tables->layers[record.layerCount++];
        // The slot may still hold a layer removed a moment ago, so it is reset before its fields
        // are set.
        drums = DLLayer{};
        drums.id = 32;
        drums.flags = kLayerSelected;
        // Binds the drums layer to the microphone restored above as device 900.
        drums.settingWord = 900;
        for (uint16_t id : c.present) {
            DLLayer& other = tables->layers[record.layerCount++];
            other = DLLayer{};
            other.id = id;
        }
        InputDeviceLayerEntry(microphone, 0, true)->fepperSetting = std::make_unique<uint32_t>(c.setting);
        // The source and the status text are cleared for each case, so that the checks below see
        // what this call wrote and not what an earlier case left.
        CurrentInputSource = InputSource{};
        TimedStatusText[0] = 0;
        EXPECT_EQ(DLAddDrumLayers(microphone), 0) << "the refused capture should be reported";
        EXPECT_EQ(DLLayerById(31, -1) != nullptr, c.kick || !c.present.empty());
        EXPECT_EQ(DLLayerById(33, -1) != nullptr, c.percussion || !c.present.empty());
        // A u16string cannot be built from a null pointer, so a case that adds nothing is compared
        // with empty text.
        EXPECT_EQ(std::u16string(TimedStatusText), std::u16string(c.status != nullptr ? c.status : u""));
        EXPECT_EQ(CurrentInputSource.deviceId, 900u) << "the device should become the recorded input";
        EXPECT_EQ(CurrentInputLayer, 32);
    }
    // The flag is global and the fixture does not reset it. Left at 1, it would get captures
    // refused in later tests.
    FeppingTaskExists.store(0);
    CurrentInputSource = InputSource{};
}

TEST_F(LiveInputConnections, AControllersChangeIsRecordedOnTheNoteBeingRecorded) {
    Playing(3.0f);
    ASSERT_EQ(DLRecordInputLayers(), 1);
    ASSERT_TRUE(DLInputNoteOn(device, 60, 100, 0, 0, 3.0f));
    ASSERT_EQ(DLLiveNoteTable.size(), 1u);
    DLNote& note = Note(track, DLLiveNoteTable[0].noteIndex);
    ASSERT_NE(note.part.body, nullptr);
    const float slots[3] = {-6.0f, EffectValueUnset, EffectValueUnset};
    // Channel pressure passes over notes that already took a change; the first one takes it.
    for (uint8_t pressure : {0, 1}) {
        // The first pass, with pressure 0, records the change. The second finds a note that
        // already took one and must leave it alone.
        Playing(3.5f);
        DLLiveEffectApply(&device->source, kLevelKey, 1, slots, kLiveLayer, 0, 3.5f, 1, pressure);
    }
    const int32_t index = DLNoteDataFindEffect(note.part.body, kLevelKey);
    ASSERT_GE(index, 0) << "the change was not recorded on the note being played";
    const EffectEntry& entry = note.part.body->effects[index];
    ASSERT_NE(entry.currentSlots, nullptr);
    EXPECT_NE(entry.currentSlots[0].envelope, nullptr) << "the change should be a point in time, not a constant";
    // Still 1 after two calls, which shows that the channel pressure pass recorded nothing more.
    EXPECT_EQ(DLLiveNoteTable[0].effectsRecorded, 1);
    EXPECT_EQ(DLLiveNoteTable[0].changed, 1) << "the note should be rendered again";

    // A layer of no note being recorded records nothing on it.
    const uint32_t before = note.part.body->effectCount;
    // Uses a key this test has not put on the note, so a change recorded there by mistake would
    // show as a higher effectCount.
    DLLiveEffectApply(&device->source, 7, 1, slots, 5, 0, 3.6f, 1, 0);
    EXPECT_EQ(note.part.body->effectCount, before) << "a change for another layer reached the note";
}

// Covers both paths of the tick. A note without a render cache is rendered and its block handed
// over, while a note that already has one only gets its refresh flag set.
TEST_F(LiveInputConnections, AChangedLiveNoteIsRenderedAgainForTheMixer) {
    Playing(3.0f);
    ASSERT_EQ(DLRecordInputLayers(), 1);
    ASSERT_TRUE(DLInputNoteOn(device, 60, 100, 0, 0, 3.0f));
    ASSERT_EQ(DLLiveNoteTable.size(), 1u);
    DLNoteData* body = Note(track, DLLiveNoteTable[0].noteIndex).part.body;
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->renderCacheCount, 0);
    DLLiveInputTick();
    EXPECT_EQ(body->renderCacheCount, 1) << "the new note's rendering should go to the mixer";
    // The block now belongs to the note's data, so the live entry must no longer point to it.
    EXPECT_EQ(DLLiveNoteTable[0].rendered, nullptr) << "the handed-over block stays with the note";
    EXPECT_EQ(DLLiveNoteTable[0].changed, 0);

    // Cleared by hand so that the check after the second tick proves that tick set it. The cast is
    // needed because & widens the flags to int.
    body->flags = static_cast<int16_t>(body->flags & ~kNoteDataRefreshRender);
    // Marks the note as changed without going through a controller. The entry's own mark and the
    // global one are both set before the tick.
    DLLiveNoteTable[0].changed = 1;
    LiveNotesChanged = 1;
    DLLiveInputTick();
    EXPECT_EQ(body->renderCacheCount, 1) << "a rendered note should not be rendered twice";
    EXPECT_NE(body->flags & kNoteDataRefreshRender, 0) << "the mixer's rendering should be marked out of date";
    EXPECT_EQ(DLLiveNoteTable[0].changed, 0);
}

// The work takes two steps: DLFinishRecording only raises the request, and the next tick carries
// it out and clears both the request and the track. Both notes carry the new-from-analysis flag,
// but the first captured note is index 1, so index 0 has to keep its flag.
TEST_F(LiveInputConnections, ACapturesEndSeparatesItsDrumsOnce) {
    FixtureTrack table;
    table.notes = {FixtureNote{0.0f, 1.0f}, FixtureNote{1.0f, 2.0f}};
    const int32_t recorded = AddTrack(table, true);
    ASSERT_GE(recorded, 0);
    for (uint32_t i = 0; i < 2; ++i) Note(recorded, i).part.body->flags |= kNoteDataNewFromAnalysis;
    DrumSeparationTrack = recorded;
    DrumSeparationFirstNote = 1;
    RecordAnalysisFlag = 0;
    DLFinishRecording();
    EXPECT_EQ(DrumSeparationRequested.load(), 1) << "the capture's end should ask for the separation";
    DLLiveInputTick();
    EXPECT_EQ(DrumSeparationTrack, -1);
    EXPECT_EQ(DrumSeparationRequested.load(), 0);
    EXPECT_NE(Note(recorded, 0).part.body->flags & kNoteDataNewFromAnalysis, 0) << "a note from before was finished";
    EXPECT_EQ(Note(recorded, 1).part.body->flags & kNoteDataNewFromAnalysis, 0) << "the captured note was not finished";
    EXPECT_NE(DLTracks[recorded].flags & kTrackFlagPassDone, 0) << "drums should be rebuilt as sampled notes";

    // The flag is put back to make a second run visible: with the request already cleared, this
    // tick must leave it alone.
    Note(recorded, 1).part.body->flags |= kNoteDataNewFromAnalysis;
    DLLiveInputTick();
    EXPECT_NE(Note(recorded, 1).part.body->flags & kNoteDataNewFromAnalysis, 0) << "the separation ran twice";
}

TEST_F(LiveInputConnections, TheLiveNoteTableGrowsByWholeBlocks) {
    ASSERT_TRUE(DLLiveNoteTableReset(true));
    EXPECT_EQ(DLLiveNoteTable.capacity(), kLiveNoteBlock);
    // The <= is deliberate: it adds one note more than a block holds, and that last note forces
    // the second block.
    for (uint32_t k = 0; k <= kLiveNoteBlock; ++k) {
        ASSERT_GE(DLAddLiveNote(kLiveLayer, &device->source, 60, 0, 0, k, static_cast<uint32_t>(track)), 0);
    }
    EXPECT_EQ(DLLiveNoteTable.capacity(), 2 * kLiveNoteBlock);
    DLLiveNoteTableReset(false);
    EXPECT_TRUE(DLLiveNoteTable.empty());
}

TEST_F(LiveInputConnections, TheCountInShowsTheBeatsStillToCome) {
    InputLayerTrack = track;
    MetronomeClickInterval = 0.5f;
    PlaybackStartTime = 0.0f;  // the recording starts after the lead-in, at 2 s
    PlaybackLeadIn = 2.0f;
    const struct {
        float now;
        int32_t beats;
    } cases[] = {{0.0f, 4}, {0.1f, 4}, {1.6f, 1}, {2.0f, 0}, {3.0f, 0}};
    for (const auto& c : cases) {
        Playing(c.now);
        EXPECT_EQ(CountInBeatsToCome(), c.beats) << c.now;
    }
    // 1.4 s are left, which is 2.8 intervals, so the title shows 3.
    Playing(0.6f);
    EXPECT_EQ(InputHintTitle(), u"3");
    // TearDown does not reset the click interval, so it is done here. Setting the track back to -1
    // keeps TearDown from finishing a recording that was never started.
    MetronomeClickInterval = 0.0f;
    InputLayerTrack = -1;
}

// The end of playback only raises FinishRequested. The recording stays open until the next tick
// acts on it and sets InputLayerTrack back to -1.
TEST_F(LiveInputConnections, TheEndOfPlaybackEndsTheLiveRecording) {
    Playing(3.0f);
    ASSERT_EQ(DLRecordInputLayers(), 1);
    DLPlaybackFinished();
    EXPECT_EQ(FinishRequested, 1) << "the live recording should end with its playback";
    DLLiveInputTick();
    EXPECT_EQ(InputLayerTrack, -1);
}

}  // namespace
